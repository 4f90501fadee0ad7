// The search combo over real SQLite tables and a live query, driven by real
// key and mouse events: typing searches a private clone and leaves the
// searched dataset and its controls alone; choosing moves them; unsaved
// edits of other controls, free text, AutoInsert, the clone's cursor and
// ExtendedSearch over a query.
#include "ComboTestSupport.h"
#include "DBCtrls.h"
#include "DBGrids.h"
#include "IncDBSrc.h"

#include "TestDatabase.h"
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>

namespace {

using DBEngine::TTableSchema;

// Counts every notification a data source gives its links.
class TCountingLink : public TDataLink {
    Q_OBJECT
public:
    // Tests reset Count just before an action, so zero afterwards shows the source sent its links
    // nothing during that action.
    int Count = 0;

protected:
    // Each override adds one, so any kind of notification is counted alike.
    void ActiveChanged() override { ++Count; }
    void DataSetChanged() override { ++Count; }
    void DataSetScrolled(int) override { ++Count; }
    void EditingChanged() override { ++Count; }
    void LayoutChanged() override { ++Count; }
    void RecordChanged(TField*) override { ++Count; }
};

struct Customer {
    int id;
    const char* company;
    const char* city;
};
// The customers in Id order. Several companies start with "Bay" in different cases, so completion
// and the order of matches can be checked.
const Customer kCustomers[] = {
    {1, "Abbey Road Hall", "London"}, {2, "Bayside Arena", "Sydney"}, {3, "Bay Theatre", "Perth"},
    {4, "Cathedral Square", "Milan"}, {5, "Opal Cafe", "Lima"},       {6, "Zenith", "Paris"},
    {7, "bayou Barn", "Houma"},
};

struct Part {
    int no;
    const char* description;
};
// Appended out of PartNo order (1351 before 1313), so the query's "order by PartNo" puts 1313
// first among the parts starting with 1.
const Part kParts[] = {{900, "Fin"}, {1351, "Mask"}, {1313, "Regulator"}, {2000, "Tank"}};

class SearchComboTest : public ::testing::Test {
protected:
    // Builds Customers and Parts and fills them. It then wires a form where the search combo, a
    // DBEdit on City, a grid and the counting link all share one source over customers. Because
    // they share it, any move of the searched dataset shows up in the edit, the grid and the
    // counter at once.
    void SetUp() override {
        RegisterDBSearchComboClasses();
        TTableSchema c;
        c.Name = QStringLiteral("Customers");
        c.Fields = {{QStringLiteral("Id"), ftInteger, 0, true},
                    {QStringLiteral("Company"), ftString, 30, false},
                    {QStringLiteral("City"), ftString, 20, false}};
        // A secondary index on Company alongside the primary one on Id.
        c.Indexes = {
            {QString(), {QStringLiteral("Id")}, true, true, false},
            {QStringLiteral("ByCompany"), {QStringLiteral("Company")}, false, false, true}};
        TTable::CreateTable(dir.Name(), c);
        TTableSchema p;
        p.Name = QStringLiteral("Parts");
        p.Fields = {{QStringLiteral("PartNo"), ftInteger, 0, true},
                    {QStringLiteral("Description"), ftString, 30, false}};
        p.Indexes = {{QString(), {QStringLiteral("PartNo")}, true, true, false}};
        TTable::CreateTable(dir.Name(), p);
        {
            TTable t(nullptr);
            t.SetDatabaseName(dir.Name());
            t.SetTableName("Customers");
            t.Open();
            for (const Customer& r : kCustomers) {
                t.Append();
                t.FieldByName("Id")->SetAsInteger(r.id);
                t.FieldByName("Company")->SetAsString(QString::fromLatin1(r.company));
                t.FieldByName("City")->SetAsString(QString::fromLatin1(r.city));
                t.Post();
            }
            TTable parts(nullptr);
            parts.SetDatabaseName(dir.Name());
            parts.SetTableName("Parts");
            parts.Open();
            for (const Part& r : kParts) {
                parts.Append();
                parts.FieldByName("PartNo")->SetAsInteger(r.no);
                parts.FieldByName("Description")->SetAsString(QString::fromLatin1(r.description));
                parts.Post();
            }
        }
        form = new TForm(nullptr);
        form->SetBounds(80, 60, 620, 420);
        customers = new TTable(form);
        customers->SetDatabaseName(dir.Name());
        customers->SetTableName("Customers");
        source = new TDataSource(form);
        source->SetDataSet(customers);
        parts = new TQuery(form);
        parts->SetDatabaseName(dir.Name());
        parts->SQL()->SetText("select * from Parts order by PartNo");
        // Live, so the ExtendedSearch test can Append and Post through the query.
        parts->SetRequestLive(true);
        partSource = new TDataSource(form);
        partSource->SetDataSet(parts);
        customers->Open();
        parts->Open();
        // Counts every notification the customers' source sends its links.
        counter.SetDataSource(source);
        combo = new TDBIncSearchCombo(form);
        combo->SetName("Search");
        combo->SetParent(form);
        combo->SetBounds(10, 10, 200, 25);
        // No DataSource or DataField is set on the combo, so a choice moves the searched dataset
        // itself.
        combo->SetLookupSource(source);
        combo->SetLookupDisplay("Company;City");
        city = new TDBEdit(form);
        city->SetParent(form);
        city->SetBounds(260, 10, 120, 25);
        city->SetDataSource(source);
        city->SetDataField("City");
        // The grid shares the combo's source, so its current row shows whether customers moved.
        grid = new TDBGrid(form);
        grid->SetParent(form);
        grid->SetBounds(10, 200, 400, 180);
        grid->SetDataSource(source);
    }
    void TearDown() override {
        // The counter is a fixture member that outlives the form. It leaves the source before
        // deleting the form destroys the source.
        counter.SetDataSource(nullptr);
        delete form;
        Settle();
    }
    static void Settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        // processEvents alone does not deliver DeferredDelete events, so they are sent explicitly.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void Show() {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    }
    void Focus(TWinControl* control) {
        control->SetFocus();
        QTRY_VERIFY(control->Focused());
    }
    void Type(const String& keys) {
        // Unlike the lookup fixture's Type, this one settles afterwards, so checks see the results
        // of the keys.
        TypeKeys(QApplication::focusWidget(), keys);
        Settle();
    }
    // Reads the searched dataset's current record, not the clone's.
    String Current(const char* field) const { return customers->FieldByName(field)->AsString(); }
    String CloneCompany() const {
        // The combo's private clone, on which typing moves while the searched dataset stays put.
        return combo->CloneDataSet()->FieldByName("Company")->AsString();
    }
    // A field of a customer as stored in the file, read by a new table.
    String Stored(const String& company, const char* field) const {
        // A separate table reads only posted data, so unsaved edits in the fixture's buffer are
        // not seen.
        TTable t(nullptr);
        t.SetDatabaseName(dir.Name());
        t.SetTableName("Customers");
        t.Open();
        if (!t.Locate("Company", company, {})) return QStringLiteral("<no record>");
        return t.FieldByName(field)->AsString();
    }
    // The company the data grid shows in its current row.
    String GridCompany() {
        // An inactive grid link gives an empty string. Otherwise the grid's current row is the
        // dataset's current record, so its Company is read from customers.
        return grid->DataLink()->Active() ? customers->FieldByName("Company")->AsString()
                                          : String();
    }

    TTestDatabase dir;
    TForm* form = nullptr;
    TTable* customers = nullptr;
    TDataSource* source = nullptr;
    TQuery* parts = nullptr;
    TDataSource* partSource = nullptr;
    TDBIncSearchCombo* combo = nullptr;
    TDBEdit* city = nullptr;
    TDBGrid* grid = nullptr;
    TCountingLink counter;
};

// ---- Typing and choosing ----------------------------------------------------------

TEST_F(SearchComboTest, TypingSearchesTheCloneAndOnlyAChoiceMovesTheSearchedDataset) {
    struct Case {
        const char* what;
        const char* typed;
        const char* shown;     // the combo while typing
        const char* candidate; // the clone's record while typing
        const char* choose;    // the keys that choose, or leave
        const char* chosen;    // the searched dataset's record afterwards
        const char* cityAfter; // what the bound edit shows afterwards
    };
    const Case cases[] = {
        {"Enter chooses the completed record", "ca", "Ca|[thedral Square]", "Cathedral Square",
         "{ENTER}", "Cathedral Square", "Milan"},
        {"letters in the other case complete in the record's own case", "BAYO", "bayo|[u Barn]",
         "bayou Barn", "{ENTER}", "bayou Barn", "Houma"},
        {"Down in the open drop-down chooses the next record", "bay", "Bay|[ Theatre]",
         "Bay Theatre", "{DOWN}{DOWN}", "bayou Barn", "Houma"},
        {"leaving the combo chooses the record it shows", "z", "Z|[enith]", "Zenith", "{TAB}",
         "Zenith", "Paris"},
        {"Esc gives the typed text up: nothing moves", "o", "O|[pal Cafe]", "Opal Cafe", "{ESC}",
         "Abbey Road Hall", "London"},
        {"a letter that leads to no record is dropped", "q", "|[Abbey Road Hall]",
         "Abbey Road Hall", "{ENTER}", "Abbey Road Hall", "London"},
    };
    // The form is shown once; each case then resets position and focus itself.
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts on Abbey Road Hall, with focus arriving in the combo from the city
        // edit.
        customers->First();
        Focus(city);
        Focus(combo);
        // Captured so the check after typing proves the grid did not scroll.
        const int topRow = grid->Row();
        // Reset after the focus changes, so only notifications caused by typing are counted.
        counter.Count = 0;
        Type(QString::fromLatin1(c.typed));
        // The searched dataset and every control on it stayed where they were.
        EXPECT_EQ(Shown(combo), QString::fromLatin1(c.shown));
        EXPECT_EQ(CloneCompany(), QString::fromLatin1(c.candidate));
        // While typing, the source sent its links nothing: the edit, the grid and the counter saw
        // no move.
        EXPECT_EQ(counter.Count, 0);
        EXPECT_EQ(Current("Company"), "Abbey Road Hall");
        EXPECT_EQ(city->Text(), "London");
        EXPECT_EQ(grid->Row(), topRow);
        // The choosing keys are the only ones that may move customers.
        Type(QString::fromLatin1(c.choose));
        EXPECT_EQ(Current("Company"), QString::fromLatin1(c.chosen));
        EXPECT_EQ(city->Text(), QString::fromLatin1(c.cityAfter));
        EXPECT_EQ(GridCompany(), QString::fromLatin1(c.chosen));
        EXPECT_EQ(customers->State(), dsBrowse);
        // Even after Esc, the combo ends up showing the searched dataset's record, Abbey Road
        // Hall.
        EXPECT_EQ(combo->Text(), QString::fromLatin1(c.chosen));
        // Closes any drop-down left open, so the next case starts with it shut.
        combo->CloseUp();
    }
}

// Contains and word-start searches list the clone's matching records; the
// searched dataset moves only when one is chosen.
TEST_F(SearchComboTest, ContainsAndWordStartSearchesListTheClonesMatches) {
    struct Case {
        const char* what;
        TMatchMode mode;
        const char* typed;
        const char* candidate; // the clone's first match
        const char* choose;
        const char* chosen; // the searched dataset's record afterwards
    };
    // Word start "ba" matches Bayside Arena first, and one Down then Enter takes the next match,
    // Bay Theatre.
    const Case cases[] = {
        {"contains", mmContains, "arena", "Bayside Arena", "{ENTER}", "Bayside Arena"},
        {"word start, the second match", mmWordStart, "ba", "Bayside Arena", "{DOWN}{ENTER}",
         "Bay Theatre"},
        {"leaving takes the selected match", mmContains, "cafe", "Opal Cafe", "{TAB}", "Opal Cafe"},
        {"Esc gives the search up: nothing moves", mmContains, "square", "Cathedral Square",
         "{ESC}{ESC}", "Abbey Road Hall"},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The match mode is set per case, before the position and focus are reset.
        combo->SetMatchMode(c.mode);
        customers->First();
        Focus(city);
        Focus(combo);
        Type(QString::fromLatin1(c.typed));
        // In these modes the text stays exactly as typed, with no completion added.
        EXPECT_EQ(combo->Text(), QString::fromLatin1(c.typed));
        // The clone over a table is itself a TTable. It is text-filtered while searching and no
        // longer filtered once the choice or Esc ends the search.
        auto* clone = qobject_cast<TTable*>(combo->CloneDataSet());
        ASSERT_NE(clone, nullptr);
        EXPECT_TRUE(clone->TextFiltered());
        EXPECT_EQ(CloneCompany(), QString::fromLatin1(c.candidate));
        EXPECT_EQ(Current("Company"), "Abbey Road Hall");
        Type(QString::fromLatin1(c.choose));
        EXPECT_EQ(Current("Company"), QString::fromLatin1(c.chosen));
        EXPECT_EQ(combo->Text(), QString::fromLatin1(c.chosen));
        EXPECT_FALSE(clone->TextFiltered());
        // The combo is no longer filtering, so the next case starts unfiltered.
        EXPECT_FALSE(combo->Filtering());
        combo->CloseUp();
    }
}

TEST_F(SearchComboTest, TheCloneFollowsTheSearchedDatasetMovedByOtherControls) {
    Show();
    // A read-only combo shows the current record all the same.
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "editable");
        combo->SetReadOnly(readOnly);
        Focus(combo);
        // Moves customers directly, not through the combo; after Settle the combo's text and the
        // clone both show the new record.
        ASSERT_TRUE(customers->Locate("Company", "Opal Cafe", {}));
        Settle();
        EXPECT_EQ(combo->Text(), "Opal Cafe");
        EXPECT_EQ(CloneCompany(), "Opal Cafe");
        // Focus goes to the grid, so the combo is not focused when Last moves the dataset.
        Focus(grid);
        customers->Last();
        Settle();
        EXPECT_EQ(combo->Text(), "bayou Barn");
        EXPECT_EQ(CloneCompany(), "bayou Barn");
    }
}

TEST_F(SearchComboTest, AClickInTheDropDownChoosesItsRow) {
    Show();
    // With adChanged, typing a letter opens the drop-down.
    combo->SetAutoDropDown(adChanged);
    Focus(combo);
    counter.Count = 0;
    Type("b");
    // DropDownGrid is null whenever the drop-down is closed, as the check after the click relies
    // on.
    TDropDownGrid* dropDown = combo->DropDownGrid();
    ASSERT_NE(dropDown, nullptr);
    ASSERT_TRUE(dropDown->Visible());
    // The clone, in the order of its search index, with the candidate highlighted.
    EXPECT_EQ(CloneCompany(), "Bay Theatre");
    // Opening the drop-down and moving to the candidate sent the source no notifications.
    EXPECT_EQ(counter.Count, 0);
    EXPECT_EQ(Current("Company"), "Abbey Road Hall");
    // The scroll bar sits at the right edge of the widened drop-down.
    const auto* bar = dropDown->Widget()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // The scroll bar's right edge lies within 4 pixels of the drop-down's width.
    EXPECT_GE(bar->geometry().right(), dropDown->Widget()->width() - 4);
    EXPECT_GT(dropDown->Width(), combo->GetDefaultDropDownWidth());
    // Only when the environment variable names a file does this wait 600 ms for painting and then
    // save a root-window capture there.
    if (const char* shot = getenv("CELLARIS_SEARCH_SHOT")) {
        QTest::qWait(600);
        QProcess::execute("import", {"-window", "root", QString::fromLocal8Bit(shot)});
    }
    // All seven records fit: the third row is the third company in order.
    const TRect r = dropDown->CellRect(0, 2);
    QTest::mouseClick(dropDown->Widget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(r.Left + 10, (r.Top + r.Bottom) / 2));
    Settle();
    // The click closes the drop-down, chooses the row and leaves focus in the combo.
    EXPECT_EQ(combo->DropDownGrid(), nullptr);
    EXPECT_EQ(Current("Company"), "bayou Barn");
    EXPECT_EQ(city->Text(), "Houma");
    EXPECT_EQ(combo->Text(), "bayou Barn");
    EXPECT_TRUE(combo->Focused());
}

// The filter drops Opal Cafe (Id 5), and SetRange({2}, {5}) keeps Ids 2 to 5. That leaves Bayside
// Arena, Bay Theatre and Cathedral Square. Letters for any other company are dropped, and Enter
// keeps Bay Theatre.
TEST_F(SearchComboTest, TheCloneHidesWhatTheSearchedTablesRangeAndFilterHide) {
    struct Case {
        const char* typed;
        const char* shown;
        const char* chosen; // after Enter
    };
    const Case cases[] = {
        {"ca", "Ca|[thedral Square]", "Cathedral Square"},
        // Within a range the search keeps the table's order: Bayside Arena is number 2.
        {"b", "B|[ayside Arena]", "Bayside Arena"},
        // Opal Cafe is filtered out, Zenith and Abbey Road Hall lie outside the range.
        {"o", "|[Bay Theatre]", "Bay Theatre"},
        {"z", "|[Bay Theatre]", "Bay Theatre"},
        {"a", "|[Bay Theatre]", "Bay Theatre"},
    };
    // Filters Opal Cafe out of the searched table.
    customers->OnFilterRecord = [](TDataSet* ds, bool& accept) {
        accept = ds->FieldByName("Company")->AsString() != QLatin1String("Opal Cafe");
    };
    customers->SetFiltered(true);
    customers->SetRange({2}, {5});
    // The source is taken away and given back after the range and filter are in place.
    combo->SetLookupSource(nullptr);
    combo->SetLookupSource(source);
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Every case starts on Bay Theatre, the record a dropped letter leaves shown.
        ASSERT_TRUE(customers->Locate("Company", "Bay Theatre", {}));
        Focus(city);
        Focus(combo);
        Type(QString::fromLatin1(c.typed));
        EXPECT_EQ(Shown(combo), QString::fromLatin1(c.shown));
        Type("{ENTER}");
        EXPECT_EQ(Current("Company"), QString::fromLatin1(c.chosen));
        // The clone still shows exactly the searched table's records.
        TDataSet* clone = combo->CloneDataSet();
        // Walks the clone from First to Eof and sorts the names, so the check does not depend on
        // the clone's order.
        QStringList shown;
        clone->First();
        while (!clone->Eof()) {
            shown << clone->FieldByName("Company")->AsString();
            clone->Next();
        }
        shown.sort();
        EXPECT_EQ(shown.join(", "), "Bay Theatre, Bayside Arena, Cathedral Square");
    }
}

// ---- A detail table ------------------------------------------------------------------

TEST_F(SearchComboTest, OverADetailTableTheCloneHoldsOnlyTheCurrentMastersRecords) {
    TTableSchema o;
    o.Name = QStringLiteral("Orders");
    o.Fields = {{QStringLiteral("OrderNo"), ftInteger, 0, true},
                {QStringLiteral("CustNo"), ftInteger, 0, false},
                {QStringLiteral("Item"), ftString, 30, false}};
    // ByCust orders by CustNo then Item; the detail uses it with MasterFields "Id" to show one
    // customer's orders.
    o.Indexes = {{QString(), {QStringLiteral("OrderNo")}, true, true, false},
                 {QStringLiteral("ByCust"),
                  {QStringLiteral("CustNo"), QStringLiteral("Item")},
                  false,
                  false,
                  true}};
    TTable::CreateTable(dir.Name(), o);
    const struct {
        int no, cust;
        const char* item;
    } rows[] = {{1, 1, "Anchor"},
                {2, 1, "Buoy"},
                {3, 2, "Compass"},
                {4, 2, "Diving Mask"},
                {5, 3, "Anchor Chain"}};
    {
        TTable t(nullptr);
        t.SetDatabaseName(dir.Name());
        t.SetTableName("Orders");
        t.Open();
        for (const auto& r : rows) {
            t.Append();
            t.FieldByName("OrderNo")->SetAsInteger(r.no);
            t.FieldByName("CustNo")->SetAsInteger(r.cust);
            t.FieldByName("Item")->SetAsString(QString::fromLatin1(r.item));
            t.Post();
        }
    }
    // The master is open and on customer 2 before its detail opens.
    ASSERT_TRUE(customers->Locate("Id", 2, {}));
    auto* orders = new TTable(form);
    orders->SetDatabaseName(dir.Name());
    orders->SetTableName("Orders");
    orders->SetIndexName("ByCust");
    orders->SetMasterSource(source);
    orders->SetMasterFields("Id");
    auto* orderSource = new TDataSource(form);
    orderSource->SetDataSet(orders);
    orders->Open();
    auto* search = new TDBIncSearchCombo(form);
    search->SetParent(form);
    search->SetBounds(10, 60, 200, 25);
    search->SetLookupSource(orderSource);
    search->SetLookupDisplay("Item");
    Show();
    // Walks the dataset from First to Eof, so calling it moves that dataset's cursor.
    auto items = [](TDataSet* ds) {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName("Item")->AsString();
        return out.join(", ");
    };
    const struct {
        const char* what;
        int customer;
        const char* records; // of the detail and of the combo's clone
        const char* typed;
        const char* shown;
        const char* chosen; // after Enter
    } cases[] = {
        {"a letter leading to the customer's order completes it", 2, "Compass, Diving Mask", "d",
         "D|[iving Mask]", "Diving Mask"},
        {"another customer's order is not found", 2, "Compass, Diving Mask", "a", "|[Compass]",
         "Compass"},
        {"after the master moves, its orders are found", 1, "Anchor, Buoy", "b", "B|[uoy]", "Buoy"},
        {"and the former customer's are not", 1, "Anchor, Buoy", "c", "|[Anchor]", "Anchor"},
    };
    // Customer 2's search for "a" finds nothing, because Anchor belongs to customer 1, so Compass
    // stays. After the master moves to customer 1, "c" likewise finds nothing and Anchor stays.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(customers->Locate("Id", c.customer, {}));
        EXPECT_EQ(items(orders), QString::fromLatin1(c.records));
        // Puts orders back on its first record after the walk by items.
        orders->First();
        Focus(city);
        // The clone holds the same records as the detail after each master move.
        EXPECT_EQ(items(search->CloneDataSet()), QString::fromLatin1(c.records));
        Focus(search);
        Type(QString::fromLatin1(c.typed));
        EXPECT_EQ(Shown(search), QString::fromLatin1(c.shown));
        Type("{ENTER}");
        EXPECT_EQ(orders->FieldByName("Item")->AsString(), QString::fromLatin1(c.chosen));
        // CustNo still equals the master's Id, so the choice stayed within that customer's orders.
        EXPECT_EQ(orders->FieldByName("CustNo")->AsInteger(), c.customer);
        search->CloseUp();
    }
}

// ---- Unsaved edits ------------------------------------------------------------------

TEST_F(SearchComboTest, AChoiceCancelsTheUnsavedEditOfAnotherControl) {
    struct Case {
        const char* what;
        const char* typed;
        const char* chosen;
        TDataSetState state; // of the searched dataset afterwards
        const char* city;    // its City in the record buffer afterwards
    };
    // "{END}X" in the city edit leaves customers in dsEdit with City "LondonX". Choosing Zenith
    // cancels that edit. Typing "ab" chooses the edited Abbey Road Hall itself, so the edit and
    // "LondonX" remain.
    const Case cases[] = {
        {"another record: the edit is cancelled", "z{ENTER}", "Zenith", dsBrowse, "Paris"},
        {"the edited record itself: the edit stays", "ab{ENTER}", "Abbey Road Hall", dsEdit,
         "LondonX"},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the edit the second case leaves behind, so each case starts in browse state.
        customers->Cancel();
        customers->First();
        Focus(city);
        Type("{END}X");
        Focus(combo);
        // Confirms the city edit's change is pending before the combo is used.
        ASSERT_EQ(customers->State(), dsEdit);
        Type(QString::fromLatin1(c.typed));
        EXPECT_EQ(Current("Company"), QString::fromLatin1(c.chosen));
        EXPECT_EQ(customers->State(), c.state);
        EXPECT_EQ(Current("City"), QString::fromLatin1(c.city));
        // Nothing of the unsaved edit reached the file.
        EXPECT_EQ(Stored("Abbey Road Hall", "City"), "London");
    }
}

// ---- Free text --------------------------------------------------------------------

TEST_F(SearchComboTest, FreeTextInsertsWithAutoInsertAndIsDroppedWithout) {
    struct Case {
        const char* what;
        bool autoInsert;
        const char* typed;
        TDataSetState stateWhileTyping;
        const char* shownAfter;  // the combo after leaving it
        const char* storedAfter; // the new company in the file after posting
    };
    // With AutoInsert, typing puts customers in dsInsert, and leaving keeps the text for posting.
    // Without it, the state is dsEdit while typing, and leaving brings back the current record,
    // with nothing written.
    const Case cases[] = {
        {"AutoInsert starts a record and leaving writes the text", true, "Quay Club", dsInsert,
         "Quay Club", "Quay Club"},
        {"without AutoInsert nor OnNewRecord the current record comes back", false, "Quill Inn",
         dsEdit, "Abbey Road Hall", "<no record>"},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        customers->First();
        // The style and AutoInsert are set before the combo gets focus.
        combo->SetStyle(csIncSearchEdit);
        combo->SetAutoInsert(c.autoInsert);
        Focus(combo);
        Type(QString::fromLatin1(c.typed));
        EXPECT_EQ(combo->Text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(customers->State(), c.stateWhileTyping);
        Focus(city);
        EXPECT_EQ(combo->Text(), QString::fromLatin1(c.shownAfter));
        if (customers->State() == dsInsert) {
            // The combo leaves the new record for the user's other fields.
            customers->FieldByName("Id")->SetAsInteger(8);
            customers->Post();
        }
        EXPECT_EQ(customers->State(), dsBrowse);
        EXPECT_EQ(Stored(QString::fromLatin1(c.typed), "Company"),
                  QString::fromLatin1(c.storedAfter));
        // Either way, the free text never overwrote the current record.
        EXPECT_EQ(Stored("Abbey Road Hall", "Company"), "Abbey Road Hall");
    }
}

TEST_F(SearchComboTest, BeforeCancelFiresForOtherControlsEditsAndUnlessSuppressedForTheCombos) {
    struct Case {
        const char* what;
        bool suppress;    // AutoSuppressCancel
        bool foreign;     // the edit is another control's
        const char* keys; // typed into the combo
        int beforeCancel; // BeforeCancel calls
    };
    // The combo's own insert, cancelled by Esc, raises BeforeCancel only when AutoSuppressCancel
    // is off. An edit pending in the city edit is cancelled by choosing Zenith and raises it
    // whatever the setting.
    const Case cases[] = {
        {"the combo's own insert, suppressed", true, false, "Quill{ESC}", 0},
        {"the combo's own insert, not suppressed", false, false, "Quill{ESC}", 1},
        {"another control's edit, even when suppressed", true, true, "z{ENTER}", 1},
    };
    int calls = 0;
    // Captures calls by reference. It is reset after the focus changes, so only the typed keys are
    // counted.
    customers->BeforeCancel = [&](TDataSet*) { ++calls; };
    combo->SetStyle(csIncSearchEdit);
    combo->SetAutoInsert(true);
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        customers->First();
        combo->SetAutoSuppressCancel(c.suppress);
        if (c.foreign) {
            Focus(city);
            Type("{END}X");
        }
        Focus(combo);
        calls = 0;
        Type(QString::fromLatin1(c.keys));
        EXPECT_EQ(customers->State(), dsBrowse);
        EXPECT_EQ(calls, c.beforeCancel);
        // No case ever wrote "Quill" to the file.
        EXPECT_EQ(Stored("Quill", "Company"), "<no record>");
    }
}

// ---- The clone's cursor -----------------------------------------------------------

TEST_F(SearchComboTest, TheClonesCursorGoesWithTheComboAndWithTheSearchedDataset) {
    struct Case {
        const char* what;
        bool query;
    };
    const Case cases[] = {{"a table", false}, {"a live query", true}};
    // The fixture's combo lets its clone go when its source is taken away.
    const int withFixture = DBEngine::TCursor::OpenCount();
    combo->SetLookupSource(nullptr);
    EXPECT_EQ(DBEngine::TCursor::OpenCount(), withFixture - 1);
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The dataset behind the combo of this case, to be closed and reopened below.
        TDataSet* ds = c.query ? static_cast<TDataSet*>(parts) : customers;
        const int open = DBEngine::TCursor::OpenCount();
        auto* search = new TDBIncSearchCombo(form);
        search->SetParent(form);
        search->SetBounds(10, 60, 200, 25);
        search->SetLookupSource(c.query ? partSource : source);
        search->SetLookupDisplay(c.query ? "Description" : "Company");
        // Attaching the source opens exactly one cursor, the clone's.
        EXPECT_EQ(DBEngine::TCursor::OpenCount(), open + 1);
        // Searching and dropping down open no more cursors.
        Focus(search);
        Type("{DOWN}t");
        // Searching and dropping down still open no more cursors.
        EXPECT_EQ(DBEngine::TCursor::OpenCount(), open + 1);
        search->CloseUp();
        ds->Close();
        // Closing the dataset closes its own cursor and the clone's. Starting from open, which
        // counted the dataset's cursor, that gives open + 1 - 2 = open - 1.
        EXPECT_EQ(DBEngine::TCursor::OpenCount(), open - 1);
        // With the dataset closed, the combo has no clone and no drop-down.
        EXPECT_EQ(search->CloneDataSet(), nullptr);
        EXPECT_FALSE(search->HasDropDown());
        ds->Open();
        // Reopening brings back both cursors.
        EXPECT_EQ(DBEngine::TCursor::OpenCount(), open + 1);
        search->SetLookupSource(nullptr);
        EXPECT_EQ(DBEngine::TCursor::OpenCount(), open);
        search->SetLookupSource(c.query ? partSource : source);
        EXPECT_EQ(DBEngine::TCursor::OpenCount(), open + 1);
        delete search;
        // Settle lets any deferred deletes run before the count is checked.
        Settle();
        EXPECT_EQ(DBEngine::TCursor::OpenCount(), open);
    }
}

// ---- ExtendedSearch over a live query ---------------------------------------------

TEST_F(SearchComboTest, ExtendedSearchFindsPartNumbersByLeadingDigitsInALiveQuery) {
    struct Case {
        const char* typed;
        const char* shown;
        const char* chosen; // Description of the query's record after Enter
    };
    // With ExtendedSearch, digits match PartNo from its start in PartNo order: "1" completes to
    // 1313 before 1351, "135" to 1351 and "9" to 900. In the quoted text only "2" leads to a part,
    // so the rest is dropped and Enter gives Tank.
    const Case cases[] = {
        {"1", "1|[313]", "Regulator"},
        {"135", "135|[1]", "Mask"},
        {"9", "9|[00]", "Fin"},
        // Typed text is data: quotes and SQL words are only characters to match.
        {"2' or '1'='1", "2|[000]", "Tank"},
    };
    // The display is changed while the source is detached, then the source is attached again.
    combo->SetLookupSource(nullptr);
    combo->SetLookupDisplay("PartNo;Description");
    combo->SetLookupSource(partSource);
    combo->SetExtendedSearch(true);
    // The source is cleared before the field is changed and set again after, moving the city edit
    // onto Description of the parts query.
    city->SetDataSource(nullptr);
    city->SetDataField("Description");
    city->SetDataSource(partSource);
    // The counter now watches the parts source.
    counter.SetDataSource(partSource);
    Show();
    // With ExtendedSearch over a query, the clone is itself a TQuery.
    ASSERT_TRUE(qobject_cast<TQuery*>(combo->CloneDataSet()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        parts->First();
        Focus(combo);
        counter.Count = 0;
        Type(QString::fromLatin1(c.typed));
        EXPECT_EQ(Shown(combo), QString::fromLatin1(c.shown));
        EXPECT_EQ(counter.Count, 0);
        // While typing, the searched query stays on PartNo 900, where First put it.
        EXPECT_EQ(parts->FieldByName("PartNo")->AsInteger(), 900);
        Type("{ENTER}");
        EXPECT_EQ(parts->FieldByName("Description")->AsString(), QString::fromLatin1(c.chosen));
        EXPECT_EQ(city->Text(), QString::fromLatin1(c.chosen));
    }
    // A part added through the searched query: the clone runs its query
    // again to follow it, and the combo shows it.
    parts->Append();
    parts->FieldByName("PartNo")->SetAsInteger(4242);
    parts->FieldByName("Description")->SetAsString("Snorkel");
    parts->Post();
    Settle();
    EXPECT_EQ(combo->Text(), "4242");
    EXPECT_EQ(combo->CloneDataSet()->FieldByName("Description")->AsString(), "Snorkel");
    // The searches changed nothing in the table.
    TTable t(nullptr);
    t.SetDatabaseName(dir.Name());
    t.SetTableName("Parts");
    t.Open();
    // The file holds the four parts plus the one appended: 5 records.
    EXPECT_EQ(t.RecordCount(), qint64(std::size(kParts)) + 1);
}

} // namespace

#include "SearchComboTest.moc"
