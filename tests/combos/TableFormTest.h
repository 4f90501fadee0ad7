#pragma once
// Shared fixture of the data-aware control tests: a form over a real SQLite
// table in a temporary folder with its data source and a second edit, what a
// record holds read back from a freshly opened table, and a data grid whose
// column a control floats over.

#include "ComboTestSupport.h"
#include "DBGrids.h"
#include "DBTables.h"
#include "GridSrc.h"

#include <QTemporaryDir>
#include <functional>

class TableFormTest : public ::testing::Test {
protected:
    // Creates the table with `rows` records, `fill` setting the fields of
    // record `row` (from 1), then the form with the table open through
    // `source`.
    void MakeForm(const DBEngine::TTableSchema& schema, int rows,
                  const std::function<void(TTable& table, int row)>& fill);
    // `other`, an edit beside the control under test (and after it in the
    // tab order) to move the focus to.
    void AddOther();
    void TearDown() override { delete form; }
    void Show();
    void Focus(TWinControl* c);
    void Type(const String& keys) { TypeKeys(QApplication::focusWidget(), keys); }
    void GoTo(int id);
    // Field `field` of record `id` as read from a freshly opened table, as
    // `text` shows it; "<null>" for a null, "<no record>" without the record.
    String StoredField(int id, const String& field,
                       const std::function<String(TField*)>& text) const;
    // A data grid on the form over `source` whose column `field` `parent`'s
    // control floats over; the form shown, the grid focused on that column
    // of record `id`. Sets `grid` and `column`.
    void FloatOverGrid(TGridParent* parent, const String& field, int id);

    QTemporaryDir dir;
    String tableName;
    TForm* form = nullptr;
    TTable* table = nullptr;
    TDataSource* source = nullptr;
    TEdit* other = nullptr;
    TDBGrid* grid = nullptr;
    int column = -1;
};
