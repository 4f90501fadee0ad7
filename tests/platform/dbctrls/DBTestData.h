#pragma once
// A small SQLite table of items for the data grid and data-aware control
// tests, made in a temporary folder, and a form with a table and a data
// source over it.

#include "DBCtrls.h"
#include "DBGrids.h"
#include "DBTables.h"
#include "Forms.h"

#include "TestDatabase.h"
#include <QImage>
#include <gtest/gtest.h>

// Items: Id (auto-increment), Name, Qty, Price, Active, Notes (memo),
// Photo (picture), Code (text holding "Y" or "N").
struct TItemsData {
    static constexpr int kRows = 40;
    static String NameOf(int i) {
        return QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0'));
    }
    static int QtyOf(int i) { return i * 3; }
    // A picture whose width tells the row it belongs to.
    static QImage PhotoOf(int i);

    explicit TItemsData(int rows = kRows);
    TTestDatabase Dir;
    String Path() const { return Dir.Name(); }
    // Reads one value of the record with `id` from a freshly opened table.
    QVariant StoredValue(int id, const char* field) const;
    qint64 StoredCount() const;
};

class DBFormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Shows the form and waits until it is the active window.
    void ShowForm();
    // Puts a 700x200 data grid over the items on the form, shows it and gives it the focus.
    void ShowFocusedGrid(TDBGrid*& grid);
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void Type(const char* text);
    int CurrentId() const;
    TField* F(const char* name) const;

    std::unique_ptr<TItemsData> Data;
    TForm* Form = nullptr;
    TTable* Table = nullptr;
    TDataSource* Source = nullptr;
    QStringList Messages; // what the application would have shown
};
