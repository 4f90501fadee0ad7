// The data-aware date edit on a real SQLite table: it shows the record's
// date, puts the dataset into edit mode at the first change, writes a valid
// date (or a null) back, never writes a date that does not exist, and floats
// over a data grid's date column.
#include "DateTestSupport.h"
#include "TableFormTest.h"

#include "Beep.h"
#include "DatDBEdt.h"

#include <QDir>

using namespace DBEngine;

namespace {

class DBKalendoTest : public TableFormTest {
protected:
    void SetUp() override {
        SetMessageBeepHandler([this](unsigned) { ++beeps; });
        SetNowForTesting([] { return EncodeDate(2024, 6, 15) + 0.5; });
        RegisterDBDateEditClasses();
        TTableSchema s;
        s.Name = QStringLiteral("Events");
        s.Fields = {{QStringLiteral("Id"), ftAutoInc, 0, false},
                    {QStringLiteral("Name"), ftString, 20, false},
                    {QStringLiteral("When"), ftDate, 0, false}};
        s.Indexes = {{QString(), {QStringLiteral("Id")}, true, true, false}};
        MakeForm(s, 5, [](TTable& t, int row) {
            t.FieldByName("Name")->SetAsString(QStringLiteral("Event %1").arg(row));
            if (row != 3) t.FieldByName("When")->SetAsDateTime(EncodeDate(1997, 4, row));
        });
        edit = new TDBKalendo(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 160, 25);
        edit->SetCustomEditFormat("MM/DD/YYYY");
        edit->SetDataSource(source);
        edit->SetDataField("When");
        edit->OnBadDate = [this](TObject*, DatEdit::TBadDateAction&) { ++badDates; };
        AddOther();
    }
    void TearDown() override {
        TableFormTest::TearDown();
        SetMessageBeepHandler(nullptr);
        SetNowForTesting(nullptr);
    }
    // The stored date of a record as read from a freshly opened table.
    String Stored(int id) const {
        return StoredField(id, "When", [](TField* f) { return DateToStr(f->AsDateTime()); });
    }

    TDBKalendo* edit = nullptr;
    int beeps = 0;
    int badDates = 0;
};

struct PostCase {
    const char* what;
    int id;
    bool canBeBlank;
    const char* keys; // typed into the focused edit; then the focus leaves and the record posts
    const char* shownBefore;
    const char* stored; // read back after reopening
    int badDates;
};

TEST_F(DBKalendoTest, EditsPostIntoTheTableAndReadBackAfterReopening) {
    const PostCase cases[] = {
        {"a new day is written", 2, false, "{RIGHT}17", "04/02/1997", "4/17/1997", 0},
        {"a new month and year", 4, false, "12{RIGHT}{RIGHT}2001", "04/04/1997", "12/4/2001", 0},
        {"a day that does not exist is never written", 5, false, "{RIGHT}31", "04/05/1997",
         "4/5/1997", 1},
        {"without CanBeBlank the date cannot be emptied", 1, false, "{^A}{DEL}", "04/01/1997",
         "4/1/1997", 0},
        {"an emptied date is written as null with CanBeBlank", 1, true, "{^A}{DEL}", "04/01/1997",
         "<null>", 0},
        {"passing through a null date reports nothing and keeps it null", 1, false, "", "",
         "<null>", 0},
        {"a null date shows empty and takes a typed date", 3, false, "06/07/1998", "", "6/7/1998",
         0},
    };
    Show();
    for (const PostCase& c : cases) {
        SCOPED_TRACE(c.what);
        badDates = 0;
        edit->SetCanBeBlank(c.canBeBlank);
        GoTo(c.id);
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.shownBefore));
        Focus(edit);
        Type(QString::fromLatin1(c.keys));
        Focus(other);
        if (table->State() == dsEdit) table->Post();
        EXPECT_EQ(table->State(), dsBrowse);
        EXPECT_EQ(badDates, c.badDates);
        EXPECT_EQ(Stored(c.id), QString::fromLatin1(c.stored));
    }
}

// The first typed digit puts the browsing dataset into edit mode; Esc
// before leaving gives the field's value back.
TEST_F(DBKalendoTest, TypingEditsAndEscReloads) {
    Show();
    GoTo(2);
    Focus(edit);
    EXPECT_EQ(table->State(), dsBrowse);
    Type("0");
    EXPECT_EQ(table->State(), dsEdit);
    Type("9{ESC}");
    EXPECT_EQ(edit->Text(), "04/02/1997");
    EXPECT_EQ(Parts(edit), "1997-4-2");
}

// Moving to another record shows its date; the display format can come
// from the field.
TEST_F(DBKalendoTest, FollowsTheRecordAndTheFieldsFormat) {
    GoTo(4);
    EXPECT_EQ(edit->Text(), "04/04/1997");
    edit->SetDBDisplayFormat(DatDBEdt::dfFieldDisplayFormat);
    EXPECT_EQ(edit->Text(), "4/4/1997"); // no format of its own: the locale's short one
    qobject_cast<TDateTimeField*>(edit->Field())->SetDisplayFormat("YYYY-MM-DD");
    edit->SetDBDisplayFormat(DatDBEdt::dfFieldDisplayFormat);
    EXPECT_EQ(edit->Text(), "1997-04-04");
    GoTo(3);
    EXPECT_EQ(edit->Text(), "");
}

TEST_F(DBKalendoTest, AFreedDataSourceLeavesTheEditBlank) {
    GoTo(1);
    EXPECT_FALSE(edit->Text().isEmpty());
    delete source;
    EXPECT_EQ(edit->DataSource(), nullptr);
    EXPECT_TRUE(edit->Blank());
    EXPECT_EQ(edit->Text(), "");
}

// In a grid the edit floats over the current cell of the date column, is
// edited there and posts like any grid edit.
TEST_F(DBKalendoTest, FloatsOverTheGridsDateColumn) {
    edit->SetCustomEditFormat("M/D/YY");
    ASSERT_NO_FATAL_FAILURE(FloatOverGrid(edit->GridParent(), "When", 2));
    Type("5");
    QTRY_VERIFY(edit->Focused());
    EXPECT_EQ(edit->Parent(), grid);
    const TRect cell = grid->CellRect(column, grid->Row());
    EXPECT_EQ(edit->Left(), cell.Left);
    EXPECT_EQ(edit->Top(), cell.Top);
    EXPECT_EQ(edit->Text(), "5/2/97");
    QTest::qWait(100);
    const QImage shown = grid->Widget()->grab().toImage();
    Type("{TAB}");
    QTRY_VERIFY(grid->Focused());
    EXPECT_FALSE(edit->Widget()->isVisible());
    if (table->State() == dsEdit) table->Post();
    EXPECT_EQ(Stored(2), "5/2/1997");
    const QByteArray dir = qgetenv("CELLARIS_SHOTS");
    if (!dir.isEmpty()) shown.save(QDir(QString::fromLocal8Bit(dir)).filePath("grid-dateedit.png"));
}

} // namespace
