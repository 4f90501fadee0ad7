// The data grid over a real SQLite table: layout from the fields, what it
// draws, keyboard, mouse and scroll-bar navigation, editing and posting,
// and text a field cannot take.
#include "DBTestData.h"
#include "QtPrinters.h"
#include "TypInfo.h"
#include "WinApi.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <memory>

namespace {

class DBGridTest : public DBFormTest {
protected:
    void SetUp() override {
        DBFormTest::SetUp();
        // Grid starts as null, so this call must leave it holding the shown, focused grid.
        ShowFocusedGrid(Grid);
    }

    // The record window size, which is also the number of data rows the grid shows.
    int Page() { return Grid->DataLink()->BufferCount(); }
    QImage Shot() { return Grid->Widget()->grab().toImage(); }
    // Finds the grid's vertical scroll bar among its child widgets, or gives null when there is
    // none.
    QScrollBar* VertBar() {
        for (QScrollBar* b : Grid->Widget()->findChildren<QScrollBar*>())
            if (b->orientation() == Qt::Vertical) return b;
        return nullptr;
    }
    // Scans the half-open rectangle from Left to Right - 1 and from Top to Bottom - 1, and stops
    // at the first pixel that passes the test.
    static bool HasPixel(const QImage& img, const TRect& r,
                         const std::function<bool(QColor)>& pred) {
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (pred(img.pixelColor(x, y))) return true;
        return false;
    }
    // Lightness below 80 of 255 stands for text or indicator marks drawn on a light background.
    static bool Dark(QColor c) { return c.lightness() < 80; }

    TDBGrid* Grid = nullptr;
};

TEST_F(DBGridTest, ColumnsFollowTheVisibleFieldsAndTheRecordWindowFitsTheRows) {
    // 8 fields plus the indicator column give 9 columns. The title row makes RowCount one more
    // than the visible rows.
    EXPECT_EQ(Grid->FieldCount(), 8);
    EXPECT_EQ(Grid->IndicatorOffset(), 1);
    EXPECT_EQ(Grid->ColCount(), 9);
    EXPECT_EQ(Grid->FixedCols(), 1);
    EXPECT_EQ(Grid->FixedRows(), 1);
    // Field indexes leave out the indicator, so field 2 is the third field, Qty.
    EXPECT_EQ(Grid->Fields(2), F("Qty"));
    // Only the rows that fit are read: the window is the visible row count.
    const int rows = Grid->VisibleRowCount();
    EXPECT_GT(rows, 3);
    EXPECT_LT(rows, 20);
    EXPECT_EQ(Page(), rows);
    EXPECT_EQ(Table->BufferCount(), rows);
    EXPECT_EQ(Grid->RowCount(), rows + 1);
    // The hidden Notes field drops out of Fields, which leaves 7 fields in their table order.
    F("Notes")->SetVisible(false);
    QStringList names;
    for (int i = 0; i < Grid->FieldCount(); ++i)
        names << Grid->Fields(i)->FieldName();
    EXPECT_EQ(names, QStringList({"Id", "Name", "Qty", "Price", "Active", "Photo", "Code"}));
    // A taller grid reads a larger window.
    Grid->SetHeight(320);
    QTRY_COMPARE(Page(), Grid->VisibleRowCount());
    EXPECT_GT(Page(), rows);
}

TEST_F(DBGridTest, OptionsArePublishedAsASetAndShapeTheFixedCells) {
    const auto options = GetPropValue(Grid, QStringLiteral("Options")).value<TDBGridOptions>();
    EXPECT_TRUE(options.Contains(dgTitles));
    EXPECT_TRUE((options.Bits >> 2) & 1); // hosting reads element 2 as the title row
    EXPECT_TRUE((options.Bits >> 3) & 1); // and element 3 as the indicator
    // The property text lists the members in their declared order.
    EXPECT_EQ(GetEnumProp(Grid, QStringLiteral("Options")),
              "[dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, "
              "dgConfirmDelete, dgCancelOnExit]");
    // Without dgIndicator there are 8 columns and FixedCols is 0. Without dgTitles FixedRows is 0,
    // and the first record sits in row 0.
    struct Case {
        TDBGridOptions remove;
        int indicatorOffset, titleOffset, colCount;
    } cases[] = {{{}, 1, 1, 9}, {{dgIndicator}, 0, 1, 8}, {{dgTitles}, 1, 0, 9}};
    for (const Case& c : cases) {
        // Each case starts from the same five options minus the ones removed.
        Grid->SetOptions(TDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColLines, dgRowLines} -
                         c.remove);
        EXPECT_EQ(Grid->IndicatorOffset(), c.indicatorOffset);
        EXPECT_EQ(Grid->FixedCols(), c.indicatorOffset);
        EXPECT_EQ(Grid->FixedRows(), c.titleOffset);
        EXPECT_EQ(Grid->ColCount(), c.colCount);
        EXPECT_EQ(Grid->Row(), c.titleOffset); // the first record is current
        EXPECT_EQ(Grid->SelectedField(), Grid->Fields(Grid->SelectedIndex()));
    }
}

TEST_F(DBGridTest, DrawsTitlesIndicatorLinesAndTheSelection) {
    // Down and Right make the current cell column 2, row 2, which is Name on record 2.
    Key(Qt::Key_Down);
    Key(Qt::Key_Right);
    QImage img = Shot();
    const QColor fixed = ColorToQColor(Grid->FixedColor());
    const QColor window = ColorToQColor(Grid->Color());
    const TRect title = Grid->CellRect(2, 0);
    // A point near the title cell's bottom-right corner is away from its text, so it shows the
    // fixed background colour.
    EXPECT_EQ(img.pixelColor(title.Right - 3, title.Bottom - 3), fixed);
    EXPECT_TRUE(HasPixel(img, title, Dark)) << "title text";
    // The indicator marks the current record's row only.
    EXPECT_TRUE(HasPixel(img, Grid->CellRect(0, 2), Dark));
    EXPECT_FALSE(HasPixel(img, Grid->CellRect(0, 1), Dark));
    EXPECT_FALSE(HasPixel(img, Grid->CellRect(0, 3), Dark));
    // Cell text of another row, read through the record window.
    EXPECT_TRUE(HasPixel(img, Grid->CellRect(2, 4), Dark));
    // Lines between columns and rows.
    const TRect cell = Grid->CellRect(1, 3);
    // The pixel on the cell's right edge, and the one on its bottom edge, lie on the silver grid
    // lines.
    EXPECT_EQ(img.pixelColor(cell.Right, (cell.Top + cell.Bottom) / 2), ColorToQColor(clSilver));
    EXPECT_EQ(img.pixelColor((cell.Left + cell.Right) / 2, cell.Bottom), ColorToQColor(clSilver));
    // The current cell is highlighted while the grid has the focus.
    const QColor highlight = ColorToQColor(clHighlight);
    const TRect current = Grid->CellRect(2, 2);
    EXPECT_EQ(img.pixelColor(current.Right - 2, current.Top + 3), highlight);
    EXPECT_NE(img.pixelColor(cell.Right - 2, cell.Top + 3), highlight);

    // Row select with no lines: a far cell in the current row is highlighted too, and the line
    // pixel shows the window colour.
    Grid->SetOptions(Grid->Options() + dgRowSelect - dgColLines - dgRowLines);
    img = Shot();
    const TRect other = Grid->CellRect(5, 2);
    EXPECT_EQ(img.pixelColor(other.Right - 2, other.Top + 3), highlight) << "whole row selected";
    EXPECT_EQ(img.pixelColor(cell.Right, (cell.Top + cell.Bottom) / 2), window) << "no column line";
}

TEST_F(DBGridTest, KeyboardMovesColumnsAndRecords) {
    const int page = Page();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int col, row, id;
    } steps[] = {
        {Qt::Key_Down, Qt::NoModifier, 1, 2, 2},
        {Qt::Key_Down, Qt::NoModifier, 1, 3, 3},
        {Qt::Key_Right, Qt::NoModifier, 2, 3, 3},
        {Qt::Key_End, Qt::NoModifier, 8, 3, 3},
        {Qt::Key_Home, Qt::NoModifier, 1, 3, 3},
        {Qt::Key_Tab, Qt::NoModifier, 2, 3, 3}, // the auto-increment column is no tab stop
        {Qt::Key_PageDown, Qt::NoModifier, 2, page, 3 + page},
        {Qt::Key_PageUp, Qt::NoModifier, 2, 1, 3},
        {Qt::Key_End, Qt::ControlModifier, 2, page, 40},
        {Qt::Key_Up, Qt::NoModifier, 2, page - 1, 39},
        {Qt::Key_Home, Qt::ControlModifier, 2, 1, 1},
        {Qt::Key_Up, Qt::NoModifier, 2, 1, 1},
        {Qt::Key_Left, Qt::NoModifier, 1, 1, 1},
        {Qt::Key_Left, Qt::NoModifier, 1, 1, 1}, // never into the indicator
    };
    for (const Step& s : steps) {
        Key(s.key, s.mods);
        // QTest::toString allocates with new[], so unique_ptr<char[]> frees it.
        const std::unique_ptr<char[]> name(QTest::toString(s.key)); // ours to free
        const String what = QString::fromLatin1(name.get());
        EXPECT_EQ(Grid->Col(), s.col) << what.toStdString();
        EXPECT_EQ(Grid->Row(), s.row) << what.toStdString();
        EXPECT_EQ(Grid->TopRow(), 1) << what.toStdString();
        EXPECT_EQ(CurrentId(), s.id) << what.toStdString();
        // With a title row, grid row r shows record window index r - 1.
        EXPECT_EQ(Grid->Row() - 1, Grid->DataLink()->ActiveRecord());
    }
}

TEST_F(DBGridTest, ClicksMoveTheDatasetAndDoubleClickEdits) {
    // Column 3 is Qty and row 4 is record 4. A double-click opens the editor on its value, "12".
    const TRect r = Grid->CellRect(3, 4);
    QTest::mouseClick(Grid->Widget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(r.Left + 4, r.Top + 4));
    EXPECT_EQ(CurrentId(), 4);
    EXPECT_EQ(Grid->Row(), 4);
    EXPECT_EQ(Grid->SelectedField(), F("Qty"));
    EXPECT_FALSE(Grid->EditorMode());
    QTest::mouseDClick(Grid->Widget(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(r.Left + 4, r.Top + 4));
    ASSERT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->InplaceEditor()->Text(), "12");
    // The indicator column moves the record too; a title click moves nothing.
    const TRect ind = Grid->CellRect(0, 2);
    QTest::mouseClick(Grid->Widget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(ind.Left + 3, ind.Top + 3));
    EXPECT_EQ(CurrentId(), 2);
    const TRect title = Grid->CellRect(2, 0);
    QTest::mouseClick(Grid->Widget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(title.Left + 4, title.Top + 4));
    EXPECT_EQ(CurrentId(), 2);
    EXPECT_EQ(Grid->SelectedField(), F("Qty"));
}

TEST_F(DBGridTest, VerticalScrollMessagesMoveTheDataset) {
    const int page = Page();
    QScrollBar* bar = VertBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // Without record numbers, the bar shows only three positions: 0 at the first record, 2
    // between, and 4 at the last.
    EXPECT_EQ(bar->value(), 0); // a table does not number its records: first, between, last
    struct Case {
        // Position is used only by SB_THUMBPOSITION, where 4 goes to the last record and 0 to the
        // first. For example, SB_PAGEUP from record 40 gives record 40 - page, with the bar at 2.
        int code, position, id, bar;
    } cases[] = {
        {SB_LINEDOWN, 0, 2, 2},       {SB_PAGEDOWN, 0, 2 + page, 2}, {SB_LINEUP, 0, 1 + page, 2},
        {SB_BOTTOM, 0, 40, 4},        {SB_PAGEUP, 0, 40 - page, 2},  {SB_TOP, 0, 1, 0},
        {SB_THUMBPOSITION, 4, 40, 4}, {SB_THUMBPOSITION, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Grid->Perform(WM_VSCROLL, MakeWParam(c.code, c.position));
        EXPECT_EQ(CurrentId(), c.id) << "code " << c.code;
        EXPECT_EQ(bar->value(), c.bar) << "code " << c.code;
        EXPECT_EQ(Grid->Row() - 1, Grid->DataLink()->ActiveRecord());
    }
}

TEST_F(DBGridTest, ScrollBarShowsTheRecordNumberOfANumberedResult) {
    auto* query = new TQuery(Form);
    query->SetDatabaseName(Data->Path());
    query->SQL()->SetText(QStringLiteral("select Id, Name from Items order by Id"));
    auto* source = new TDataSource(Form);
    source->SetDataSet(query);
    query->Open();
    Grid->SetDataSource(source);
    QScrollBar* bar = VertBar();
    // A sequenced result knows its record numbers, so the bar runs up to 40 and shows the current
    // number. Because the result is ordered by Id, position 25 lands on Id 25.
    ASSERT_TRUE(query->IsSequenced());
    EXPECT_EQ(bar->maximum(), 40);
    EXPECT_EQ(bar->value(), 1);
    Grid->Perform(WM_VSCROLL, MakeWParam(SB_THUMBPOSITION, 25));
    EXPECT_EQ(query->FieldByName(QStringLiteral("Id"))->AsInteger(), 25);
    EXPECT_EQ(bar->value(), 25);
    Grid->Perform(WM_VSCROLL, MakeWParam(SB_LINEDOWN, 0));
    EXPECT_EQ(bar->value(), 26);
}

TEST_F(DBGridTest, EditingPostsIntoTheTableAndEscCancels) {
    // Typing into the selected cell opens the editor and puts the record in edit state. The field
    // changes only when the cell is left or posted.
    Grid->SetSelectedField(F("Name"));
    Type("Zed");
    ASSERT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(F("Name")->AsString(), "Item 01") << "written only when the cell is left or posted";
    Key(Qt::Key_Return);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_EQ(Data->StoredValue(1, "Name").toString(), "Zed");

    // F2 opens the editor on record 2. Esc then closes it and cancels the record together.
    Key(Qt::Key_Down);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Grid->EditorMode());
    Type("Nope");
    Key(Qt::Key_Escape);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_EQ(F("Name")->AsString(), "Item 02");
    EXPECT_EQ(Data->StoredValue(2, "Name").toString(), "Item 02");

    // A key-down of Esc alone, as a control floating over the grid hands
    // the key back, cancels too.
    Type("Again");
    ASSERT_EQ(Table->State(), dsEdit);
    // Only the key-down message is sent, with no character or key-up.
    SendMessage(Grid, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_EQ(F("Name")->AsString(), "Item 02");
    EXPECT_EQ(Data->StoredValue(2, "Name").toString(), "Item 02");

    // Moving to another record posts what was typed.
    Type("Moved");
    Key(Qt::Key_Down);
    EXPECT_EQ(CurrentId(), 3);
    EXPECT_EQ(Data->StoredValue(2, "Name").toString(), "Moved");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(' ').toStdString();
}

TEST_F(DBGridTest, TheCellEditorTakesWhatTheFieldHoldsAndPastesWhatFits) {
    const struct {
        const char* what;
        const char* field; // Name holds 16 characters, Code 3
        const char* typed;
        const char* pasted; // then, at the caret; nullptr: nothing
        const char* stored;
    } cases[] = {
        {"typing stops at the field's size", "Name", "ABCDEFGHIJKLMNOPQRST", nullptr,
         "ABCDEFGHIJKLMNOP"},
        {"a paste keeps what fits after the typed text", "Name", "Ab", "cdefghijklmnopqrstuvwxyz",
         "Abcdefghijklmnop"},
        {"a paste into an empty cell keeps the first characters", "Code", "", "Yes please", "Yes"},
        {"a short text goes in whole", "Code", "N", "o", "No"},
    };
    // Each case edits the next record by Id, 1 to 4, so each stored value is read back from its
    // own record.
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), id, {}));
        Grid->SetSelectedField(F(c.field));
        Key(Qt::Key_F2);
        ASSERT_TRUE(Grid->EditorMode());
        // Select all and Delete empty the cell, so the typed text starts from nothing. For
        // example, "Ab" plus a 24-character paste keeps 14 characters, 16 in all.
        Grid->InplaceEditor()->SelectAll();
        Key(Qt::Key_Delete);
        Type(c.typed);
        if (c.pasted) {
            QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
            Key(Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_EQ(Grid->InplaceEditor()->Text(), QString::fromLatin1(c.stored));
        Key(Qt::Key_Return);
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Data->StoredValue(id, c.field).toString(), QString::fromLatin1(c.stored));
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(' ').toStdString();
}

TEST_F(DBGridTest, DownPastTheLastRecordAppendsAndCtrlDeleteAsks) {
    Grid->SetSelectedField(F("Name"));
    // Down on the last record appends a new record in insert state, shown within the visible rows.
    Key(Qt::Key_End, Qt::ControlModifier);
    Key(Qt::Key_Down);
    ASSERT_EQ(Table->State(), dsInsert);
    EXPECT_TRUE(Grid->Row() <= Page());
    Type("New one");
    Key(Qt::Key_Return);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Data->StoredCount(), 41);
    EXPECT_EQ(F("Name")->AsString(), "New one");
    const int newId = CurrentId();
    EXPECT_EQ(Data->StoredValue(newId, "Name").toString(), "New one");

    QStringList questions;
    bool answer = false;
    // The handler records each question and returns the current value of answer, so the test can
    // refuse once and then accept.
    SetConfirmHandler([&](const String& q) {
        questions << q;
        return answer;
    });
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Data->StoredCount(), 41) << "declined";
    answer = true;
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Data->StoredCount(), 40);
    EXPECT_EQ(questions, QStringList({"Delete record?", "Delete record?"}));
    EXPECT_NE(CurrentId(), newId);
    // Without the option nothing is asked.
    Grid->SetOptions(Grid->Options() - dgConfirmDelete);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Data->StoredCount(), 39);
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(DBGridTest, ReadOnlyGridAndFieldsRefuseEditing) {
    struct Case {
        bool gridReadOnly;
        const char* field;
        bool fieldReadOnly;
    } cases[] = {{true, "Name", false}, {false, "Name", true}, {false, "Id", true}};
    for (const Case& c : cases) {
        Grid->SetReadOnly(c.gridReadOnly);
        const bool was = F(c.field)->ReadOnly();
        F(c.field)->SetReadOnly(c.fieldReadOnly);
        Grid->SetSelectedField(F(c.field));
        // Both typing and F2 must be refused.
        Type("9");
        Key(Qt::Key_F2);
        EXPECT_FALSE(Grid->EditorMode()) << c.field;
        EXPECT_EQ(Table->State(), dsBrowse) << c.field;
        Grid->SetReadOnly(false);
        F(c.field)->SetReadOnly(was);
    }
    // The same keys edit once nothing forbids it.
    Grid->SetSelectedField(F("Name"));
    Type("9");
    EXPECT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Table->State(), dsEdit);
}

TEST_F(DBGridTest, TextTheFieldCannotTakeShowsTheErrorKeepsTheTextAndPostsNothing) {
    Grid->SetSelectedField(F("Qty"));
    Type("abc");
    Key(Qt::Key_Return);
    // The error appears, and the editor stays open with the text kept for correction.
    EXPECT_EQ(Messages, QStringList({"'abc' is not a valid integer value."}));
    ASSERT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->InplaceEditor()->Text(), "abc");
    EXPECT_EQ(Table->State(), dsEdit);
    // Leaving the record or the column is refused the same way.
    Key(Qt::Key_Down);
    EXPECT_EQ(CurrentId(), 1);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Grid->SelectedField(), F("Qty"));
    EXPECT_EQ(Messages.size(), 3);
    EXPECT_EQ(Grid->InplaceEditor()->Text(), "abc");
    EXPECT_EQ(Data->StoredValue(1, "Qty").toInt(), 3);
    // Corrected, it goes in.
    Grid->InplaceEditor()->SelectAll();
    Type("77");
    Key(Qt::Key_Return);
    EXPECT_EQ(Data->StoredValue(1, "Qty").toInt(), 77);
    EXPECT_EQ(Messages.size(), 3);
}

TEST_F(DBGridTest, ColumnWidthsGoBackIntoTheFields) {
    // A canvas using the grid's font measures characters the way the grid does.
    TCanvas canvas;
    canvas.Font()->Assign(Grid->Font());
    const int charWidth = canvas.TextWidth(QStringLiteral("0"));
    // A column is DisplayWidth characters of "0" wide plus 4 pixels. Setting a width writes back
    // 30 characters, but not once UpdateFieldWidths is off.
    EXPECT_EQ(Grid->ColWidths(2), F("Name")->DisplayWidth() * charWidth + 4);
    Grid->SetColWidths(2, 4 + 30 * charWidth);
    EXPECT_EQ(F("Name")->DisplayWidth(), 30);
    Grid->SetUpdateFieldWidths(false);
    Grid->SetColWidths(2, 4 + 12 * charWidth);
    EXPECT_EQ(F("Name")->DisplayWidth(), 30);
    EXPECT_EQ(Grid->Perform(CM_GETDATALINK), LRESULT(Grid->DataLink()));
}

} // namespace
