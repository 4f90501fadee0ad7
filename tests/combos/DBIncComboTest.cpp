// The data-aware list combo on a real SQLite table: what it shows for the
// record's value, what the record holds after the user's keys and a post
// (read back from a freshly opened table), and the combo floating over a
// data grid's column.
#include "TableFormTest.h"

#include "DBCtrls.h"
#include "FormStream.h"
#include "IncDBCmb.h"
#include "ScopedChange.h"

#include <QClipboard>
#include <QListView>
#include <QScreen>

#include <QDir>
#include <QTemporaryDir>

using namespace DBEngine;

namespace {

const QStringList kPay = {"AmEx", "Check", "Credit", "COD", "MC", "Visa"};
const char* const kNull = nullptr;

class DBIncComboTest : public TableFormTest {
protected:
    void SetUp() override {
        RegisterDBIncComboClasses();
        DBEngine::TTableSchema s;
        s.Name = QStringLiteral("Orders");
        s.Fields = {{QStringLiteral("Id"), ftAutoInc, 0, false},
                    {QStringLiteral("Customer"), ftString, 20, false},
                    {QStringLiteral("Pay"), ftString, 7, false}};
        s.Indexes = {{QString(), {QStringLiteral("Id")}, true, true, false}};
        MakeForm(s, 5, [](TTable& t, int row) {
            const char* pays[] = {"Visa", "Cash", nullptr, "C", "MC"};
            t.FieldByName("Customer")->SetAsString(QStringLiteral("Customer %1").arg(row));
            if (pays[row - 1])
                t.FieldByName("Pay")->SetAsString(QString::fromLatin1(pays[row - 1]));
        });
        combo = new TDBIncCombo(form);
        combo->SetName("DBIncCombo1");
        combo->SetParent(form);
        combo->SetBounds(10, 10, 160, 25);
        combo->Items()->SetStrings(kPay);
        combo->SetDataSource(source);
        combo->SetDataField("Pay");
        AddOther();
    }
    // Writes a record's payment as another program would, then shows it.
    void Store(int id, const char* pay) {
        GoTo(id);
        table->Edit();
        if (pay)
            table->FieldByName("Pay")->SetAsString(QString::fromLatin1(pay));
        else
            table->FieldByName("Pay")->Clear();
        table->Post();
    }
    // The stored payment of a record as read from a freshly opened table.
    String Stored(int id) const {
        return StoredField(id, "Pay", [](TField* f) { return f->AsString(); });
    }
    // ItemIndex and Value name the item whose text is shown, or none.
    void ExpectConsistent() {
        const int index = combo->ItemIndex();
        if (index < 0) {
            EXPECT_EQ(combo->Items()->IndexOf(combo->Text()) < 0 || !combo->Found(), true)
                << "an item is shown but none is selected";
            return;
        }
        EXPECT_EQ(combo->Items()->Get(index), combo->Text());
        const String value =
            combo->UseValues()
                ? (index < combo->Values()->Count() ? combo->Values()->Get(index) : String())
                : combo->Items()->Get(index);
        EXPECT_EQ(combo->Value(), value);
    }

    TDBIncCombo* combo = nullptr;
};

struct PostCase {
    const char* what;
    QStringList items;
    QStringList values; // with UseValues when not empty
    bool canBeBlank;
    const char* field;  // the record's value before; nullptr for a null
    const char* keys;   // typed into the focused combo; then the focus leaves and the record posts
    const char* shown;  // the text after typing
    const char* stored; // read back after reopening
    TComboStyle style = csIncSearch;
};

TEST_F(DBIncComboTest, KeysPostIntoTheTableAndReadBackAfterReopening) {
    const QStringList codes = {"A", "C", "CR", "D", "M", "V"};
    const PostCase cases[] = {
        {"the field's item is shown and kept", kPay, {}, false, "Visa", "", "Visa", "Visa"},
        {"a value that is no item is shown unchanged and kept",
         kPay,
         {},
         false,
         "Cash",
         "",
         "Cash",
         "Cash"},
        {"typing chooses an item and the post writes it",
         kPay,
         {},
         false,
         "Visa",
         "cr",
         "Credit",
         "Credit"},
        {"down opens, down again moves on",
         kPay,
         {},
         false,
         "Check",
         "{DOWN}{DOWN}",
         "Credit",
         "Credit"},
        {"esc gives the stored value back", kPay, {}, false, "Visa", "a{ESC}", "Visa", "Visa"},
        {"values: the item of the stored code is shown", kPay, codes, false, "C", "", "Check", "C"},
        {"values: the chosen item's code is written", kPay, codes, false, "C", "v", "Visa", "V"},
        {"values: a code of no item shows empty and is kept", kPay, codes, false, "X", "", "", "X"},
        {"values: down from an unknown code starts at the best item", kPay, codes, false, "X",
         "{DOWN}{DOWN}", "AmEx", "A"},
        {"CanBeBlank: delete of the whole text stores a null",
         kPay,
         {},
         true,
         "Visa",
         "{DEL}",
         "",
         "<null>"},
        {"CanBeBlank with values: a null too", kPay, codes, true, "V", "{DEL}", "", "<null>"},
        {"without CanBeBlank the text cannot be emptied",
         kPay,
         {},
         false,
         "Visa",
         "{DEL}",
         "Visa",
         "Visa"},
        {"a null shows empty and stays null when nothing is typed",
         kPay,
         {},
         false,
         kNull,
         "",
         "",
         "<null>"},
        {"a null takes a typed item", kPay, {}, false, kNull, "m", "MC", "MC"},
        {"items differing in case: down reaches the second",
         {"Apple", "APPLE", "Banana"},
         {},
         false,
         "Apple",
         "{DOWN}{DOWN}",
         "APPLE",
         "APPLE"},
        {"items differing in case: and goes past it",
         {"Apple", "APPLE", "Banana"},
         {},
         false,
         "Apple",
         "{DOWN}{DOWN}{DOWN}",
         "Banana",
         "Banana"},
        {"items differing in case: the stored one is shown",
         {"Apple", "APPLE", "Banana"},
         {},
         false,
         "APPLE",
         "{DOWN}{UP}",
         "Apple",
         "Apple"},
        {"free text without OnNewItem keeps the stored value",
         kPay,
         {},
         false,
         "Visa",
         "zed",
         "zed",
         "Visa",
         csIncSearchEdit},
    };
    Show();
    for (const PostCase& c : cases) {
        SCOPED_TRACE(c.what);
        Store(1, c.field);
        combo->SetUseValues(false);
        combo->Items()->SetStrings(c.items);
        combo->Values()->SetStrings(c.values);
        combo->SetUseValues(!c.values.isEmpty());
        combo->SetCanBeBlank(c.canBeBlank);
        combo->SetStyle(c.style);
        Focus(combo);
        Type(QString::fromLatin1(c.keys));
        EXPECT_EQ(combo->Text(), QString::fromLatin1(c.shown));
        ExpectConsistent();
        Focus(other);
        if (table->State() == dsEdit) table->Post();
        EXPECT_EQ(table->State(), dsBrowse);
        EXPECT_EQ(Stored(1), QString::fromLatin1(c.stored));
        combo->SetStyle(csIncSearch);
    }
}

// A string field's size limits the text; a record's value that is no item
// is shown as it is.
TEST_F(DBIncComboTest, FollowsTheRecordAndTheFieldsSize) {
    EXPECT_EQ(combo->MaxLength(), 7);
    const struct {
        int id;
        const char* shown;
    } rows[] = {{1, "Visa"}, {2, "Cash"}, {3, ""}, {5, "MC"}};
    for (const auto& r : rows) {
        GoTo(r.id);
        EXPECT_EQ(combo->Text(), QString::fromLatin1(r.shown)) << "record " << r.id;
        ExpectConsistent();
    }
}

// Choosing an item puts the browsing dataset into edit mode and marks it
// modified; scrolling with the drop-down open closes it and shows the next
// record's value.
TEST_F(DBIncComboTest, ChoosingEditsAndScrollingClosesTheDropDown) {
    Show();
    GoTo(1);
    Focus(combo);
    EXPECT_EQ(table->State(), dsBrowse);
    Type("{DOWN}");
    EXPECT_TRUE(combo->DroppedDown());
    EXPECT_EQ(table->State(), dsBrowse);
    Type("{UP}");
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(combo->Text(), "MC");
    table->Cancel();
    EXPECT_EQ(combo->Text(), "Visa");
    Type("{DOWN}");
    EXPECT_TRUE(combo->DroppedDown());
    table->Next();
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), "Cash");
}

// A record that cannot be put into edit mode refuses the choice: the field's
// value comes back into the combo and nothing is written.
TEST_F(DBIncComboTest, ARecordThatCannotBeEditedGivesTheValueBack) {
    Show();
    GoTo(1);
    source->SetAutoEdit(false);
    Focus(combo);
    Type("c");
    EXPECT_EQ(combo->Text(), "Visa");
    EXPECT_EQ(combo->ItemIndex(), 5);
    EXPECT_EQ(table->State(), dsBrowse);
    Type("{DOWN}{UP}");
    EXPECT_EQ(combo->Text(), "Visa");
    Focus(other);
    EXPECT_EQ(Stored(1), "Visa");
}

// A read-only data source or field makes the combo read-only: keys and the
// clipboard are refused, also through the edit's context menu.
TEST_F(DBIncComboTest, AReadOnlyFieldRefusesKeysAndPaste) {
    Show();
    GoTo(1);
    combo->Field()->SetReadOnly(true);
    EXPECT_FALSE(combo->CanModify());
    Focus(combo);
    QApplication::clipboard()->setText("Check");
    Type("c{DOWN}{DEL}{^V}");
    QTest::keyClick(combo->LineEdit(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(combo->Text(), "Visa");
    EXPECT_EQ(table->State(), dsBrowse);
}

// Painted as a copy into another row, the combo shows that row's value
// translated through Values.
TEST_F(DBIncComboTest, ACopyShowsEachRowsValueAsItsItem) {
    Store(2, "V");
    Store(5, "M");
    combo->Values()->SetStrings({"A", "C", "CR", "D", "M", "V"});
    combo->SetUseValues(true);
    table->First();
    combo->DataLink()->SetBufferCount(5);
    const struct {
        int record;
        bool useValues;
        const char* shown;
    } rows[] = {{0, true, ""},   {1, true, "Visa"},  {2, true, ""},   {3, true, "Check"},
                {4, true, "MC"}, {0, false, "Visa"}, {1, false, "V"}, {2, false, ""}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.record);
        combo->SetUseValues(r.useValues);
        combo->DataLink()->SetActiveRecord(r.record);
        TFinally back([&] { combo->DataLink()->SetActiveRecord(0); });
        String s;
        combo->GetDisplayText(true, s);
        EXPECT_EQ(s, QString::fromLatin1(r.shown));
    }
}

// Saves the whole screen (the drop-down is a window of its own) where
// CELLARIS_SHOTS points, for a person to look at.
void SaveScreen(const char* name) {
    const QByteArray dir = qgetenv("CELLARIS_SHOTS");
    if (dir.isEmpty()) return;
    QTest::qWait(100);
    QApplication::primaryScreen()->grabWindow(0).save(
        QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
}

// The button opens the list under the combo with the record's item
// selected; a click on another item chooses it for the record.
TEST_F(DBIncComboTest, TheDropDownOpensUnderTheComboAndAClickChooses) {
    Show();
    GoTo(4);
    combo->Values()->SetStrings({"A", "C", "CR", "D", "M", "V"});
    combo->SetUseValues(true);
    EXPECT_EQ(combo->Text(), "Check");
    Focus(combo);
    QTest::mouseClick(combo->LineEdit(), Qt::LeftButton, {},
                      QPoint(combo->Width() - 8, combo->Height() / 2));
    ASSERT_TRUE(combo->DroppedDown());
    QListView* list = combo->DropDownList()->ListView();
    QTRY_VERIFY(list->isVisible());
    const QPoint comboBottom = combo->Widget()->mapToGlobal(QPoint(0, combo->Height()));
    EXPECT_NEAR(list->geometry().top(), comboBottom.y(), 4);
    EXPECT_EQ(combo->ItemIndex(), 1);
    SaveScreen("dbinccombo-dropped.png");
    const int row = 5; // Visa
    const TRect item = combo->DropDownList()->ItemRect(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2));
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), "Visa");
    EXPECT_EQ(table->State(), dsEdit);
    Focus(other);
    if (table->State() == dsEdit) table->Post();
    EXPECT_EQ(Stored(4), "V");
}

// Over a data grid the combo floats in the current cell of its column: a
// key typed into the grid reaches it, the choice posts like any grid edit,
// and a grid that may not edit makes it read-only.
TEST_F(DBIncComboTest, FloatsOverTheGridsColumnAndPosts) {
    ASSERT_NO_FATAL_FAILURE(FloatOverGrid(combo->GridParent(), "Pay", 4));
    Type("v");
    QTRY_VERIFY(combo->Focused());
    EXPECT_EQ(combo->Parent(), grid);
    EXPECT_TRUE(combo->CanModify());
    const TRect cell = grid->CellRect(column, grid->Row());
    EXPECT_EQ(combo->Left(), cell.Left);
    EXPECT_EQ(combo->Top(), cell.Top);
    EXPECT_EQ(combo->Text(), "Visa");
    Type("{DOWN}");
    EXPECT_TRUE(combo->DroppedDown());
    SaveScreen("dbinccombo-grid-dropped.png");
    Type("{UP}{UP}");
    EXPECT_EQ(combo->Text(), "COD");
    Type("{ENTER}{TAB}");
    QTRY_VERIFY(grid->Focused());
    EXPECT_FALSE(combo->Widget()->isVisible());
    if (table->State() == dsEdit) table->Post();
    EXPECT_EQ(Stored(4), "COD");
    // The same grid without editing leaves the combo read-only.
    grid->SetOptions(grid->Options() - TDBGridOptions{dgEditing});
    EXPECT_FALSE(combo->CanModify());
    grid->SetOptions(grid->Options() + TDBGridOptions{dgEditing});
    EXPECT_TRUE(combo->CanModify());
}

// Read from a form resource, the combo binds its field, shows the item of
// the stored code and floats in its grid once the form has loaded.
TEST_F(DBIncComboTest, ReadFromAFormResourceItFloatsInItsGrid) {
    const String text = QStringLiteral(R"(object Form1: TForm
  object Grid1: TDBGrid
    Width = 400
    Height = 200
    DataSource = Source1
  end
  object Combo1: TDBIncCombo
    DataSource = Source1
    DataField = 'Pay'
    Items.Strings = ('Check' 'Visa')
    Values.Strings = ('C' 'V')
    UseValues = True
    GridParent.Version = '3.0'
    GridParent.Field = 'Pay'
    GridParent.Grid = Grid1
  end
  object Source1: TDataSource
    DataSet = Table1
  end
  object Table1: TTable
    DatabaseName = '%1'
    TableName = 'Orders'
  end
end
)")
                            .arg(dir.path());
    RegisterDBCtrlsClasses();
    RegisterDBClasses();
    auto* loaded = new TForm(nullptr);
    TFinally free([&] { delete loaded; });
    ReadComponentFromText(loaded, text, QStringLiteral("Form1"));
    auto* read = qobject_cast<TDBIncCombo*>(loaded->FindComponent(QStringLiteral("Combo1")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GridParent()->Version(), "4.1");
    EXPECT_TRUE(read->GridParent()->Active());
    EXPECT_EQ(read->Parent(), loaded->FindComponent(QStringLiteral("Grid1")));
    auto* orders = qobject_cast<TTable*>(loaded->FindComponent(QStringLiteral("Table1")));
    orders->Open();
    ASSERT_TRUE(orders->Locate("Id", 4, {}));
    EXPECT_EQ(read->Text(), "Check");
    EXPECT_EQ(read->MaxLength(), 7);
    const String written = WriteComponentToText(loaded);
    EXPECT_TRUE(written.contains("GridParent.Field = 'Pay'")) << written.toStdString();
    EXPECT_TRUE(written.contains("UseValues = True")) << written.toStdString();
    EXPECT_FALSE(written.contains("CanBeBlank")) << written.toStdString();
}

TEST_F(DBIncComboTest, AFreedDataSourceLeavesTheComboEmpty) {
    GoTo(1);
    EXPECT_EQ(combo->Text(), "Visa");
    delete source;
    EXPECT_EQ(combo->DataSource(), nullptr);
    EXPECT_EQ(combo->Text(), "");
}

} // namespace
