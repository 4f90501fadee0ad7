/*
 * Builds the fixture's form over a table created in the temporary folder: MakeForm writes the
 * records through a short-lived table object, then makes the form with its own table and data
 * source, which every other helper needs. StoredField opens yet another table on each call, so it
 * reads what has been posted rather than the form's edit buffer. FloatOverGrid adds a grid over
 * `source`, shows the form, moves to the record and finds and selects the field's column.
 */
#include "TableFormTest.h"

void TableFormTest::MakeForm(const DBEngine::TTableSchema& schema, int rows,
                             const std::function<void(TTable& table, int row)>& fill) {
    tableName = schema.Name;
    TTable::CreateTable(dir.path(), schema);
    {
        TTable t(nullptr);
        t.SetDatabaseName(dir.path());
        t.SetTableName(tableName);
        t.Open();
        for (int row = 1; row <= rows; ++row) {
            t.Append();
            fill(t, row);
            t.Post();
        }
    }
    form = new TForm(nullptr);
    form->SetBounds(80, 60, 560, 360);
    table = new TTable(form);
    table->SetDatabaseName(dir.path());
    table->SetTableName(tableName);
    source = new TDataSource(form);
    source->SetDataSet(table);
    table->Open();
}

void TableFormTest::AddOther() {
    other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(200, 10, 100, 25);
}

void TableFormTest::Show() {
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
}

void TableFormTest::Focus(TWinControl* c) {
    c->SetFocus();
    QTRY_VERIFY(c->Focused());
}

void TableFormTest::GoTo(int id) {
    ASSERT_TRUE(table->Locate("Id", id, {}));
}

String TableFormTest::StoredField(int id, const String& field,
                                  const std::function<String(TField*)>& text) const {
    TTable t(nullptr);
    t.SetDatabaseName(dir.path());
    t.SetTableName(tableName);
    t.Open();
    if (!t.Locate("Id", id, {})) return QStringLiteral("<no record>");
    TField* f = t.FieldByName(field);
    return f->IsNull() ? QStringLiteral("<null>") : text(f);
}

void TableFormTest::FloatOverGrid(TGridParent* parent, const String& field, int id) {
    grid = new TDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(10, 50, 520, 250);
    grid->SetDataSource(source);
    parent->SetGrid(grid);
    parent->SetField(field);
    parent->SetActive(true);
    Show();
    GoTo(id);
    column = -1;
    // The loop keeps the last column showing the field; column stays -1 when none does, which
    // fails the next assertion.
    for (int c = 0; c < grid->ColCount(); ++c)
        if (TField* f = grid->FieldAt(c); f && f->FieldName() == field) column = c;
    // Column 0 is not accepted; the grid column minus IndicatorOffset gives the index
    // SetSelectedIndex takes.
    ASSERT_GT(column, 0);
    grid->SetSelectedIndex(column - grid->IndicatorOffset());
    grid->SetFocus();
    QTest::qWait(50);
    QApplication::processEvents();
}
