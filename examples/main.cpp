// Cellaris controls in a plain Qt window: a lookup combo over a table of
// venues, a date edit and a check box bound to the current event, a QLineEdit
// for the event's note, and a data grid of the events with a check box
// floating over its Sold Out column. The tables live in the folder given on
// the command line; they are created with a few rows when missing.
#include <cellaris/DBGrids.h>
#include <cellaris/DBTables.h>
#include <cellaris/DatDBEdt.h>
#include <cellaris/IncDBLup.h>
#include <cellaris/QtBridge.h>
#include <cellaris/Tickora.h>

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <cstdio>

using namespace DBEngine;

// Creates `schema` with `rows` in `folder` unless the table is there already.
static void CreateTable(const QString& folder, const TTableSchema& schema,
                        const std::vector<QVariantList>& rows) {
    try {
        TTable::CreateTable(folder, schema);
    } catch (const EDBEngineError& e) {
        if (e.ErrorCount() > 0 && e.ErrorCode(0) == ecTableExists) return;
        throw;
    }
    TTable table(nullptr);
    table.SetDatabaseName(folder);
    table.SetTableName(schema.Name);
    table.Open();
    for (const QVariantList& row : rows) {
        table.Append();
        for (int i = 0; i < int(row.size()); ++i) {
            if (row[i].typeId() == QMetaType::QDate) {
                const QDate d = row[i].toDate();
                table.Fields(i)->SetAsDateTime(EncodeDate(d.year(), d.month(), d.day()));
            } else {
                table.Fields(i)->SetAsVariant(row[i]);
            }
        }
        table.Post();
    }
}

static TTable* OpenTable(TComponent* owner, const QString& folder, const QString& name) {
    auto* table = new TTable(owner);
    table->SetDatabaseName(folder);
    table->SetTableName(name);
    table->Open();
    return table;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create the folder %s\n", qPrintable(folder));
        return 1;
    }
    try {
        CreateTable(
            folder,
            {"Venues",
             {{"VenueNo", ftInteger, 0, true}, {"Venue", ftString, 30, false}},
             {{"", {"VenueNo"}, true, true, false}, {"ByVenue", {"Venue"}, false, false, true}}},
            {{1, "Abbey Road Hall"}, {2, "Bayside Arena"}, {3, "Cathedral Square"}});
        CreateTable(folder,
                    {"Events",
                     {{"EventNo", ftInteger, 0, true},
                      {"Event", ftString, 30, false},
                      {"VenueNo", ftInteger, 0, false},
                      {"EventDate", ftDate, 0, false},
                      {"SoldOut", ftBoolean, 0, false},
                      {"Note", ftString, 40, false}},
                     {{"", {"EventNo"}, true, true, false}}},
                    {{1, "Opening Night", 1, QDate(2025, 5, 17), false, ""},
                     {2, "Harbour Jazz", 2, QDate(2025, 6, 21), true, ""}});

        TComponent data(nullptr); // owns the tables and data sources
        TTable* venues = OpenTable(&data, folder, "Venues");
        TTable* events = OpenTable(&data, folder, "Events");
        auto* venueSource = new TDataSource(&data);
        venueSource->SetDataSet(venues);
        auto* eventSource = new TDataSource(&data);
        eventSource->SetDataSet(events);
        // An edit the controls made is posted as soon as it is made.
        const auto post = [events] {
            if (events->State() == dsEdit || events->State() == dsInsert) events->Post();
        };

        QMainWindow window;
        window.setWindowTitle("Cellaris example");
        auto* page = new QWidget;
        auto* layout = new QFormLayout(page);

        auto* venue = new TQtControl<TDBIncLookupCombo>;
        venue->Control()->SetLookupSource(venueSource);
        venue->Control()->SetLinkField("VenueNo");
        venue->Control()->SetLookupDisplay("Venue");
        venue->Control()->SetDataSource(eventSource);
        venue->Control()->SetDataField("VenueNo");
        QObject::connect(venue, &TQtBridge::recordChosen, post);
        layout->addRow("&Venue", venue);

        auto* note = new QLineEdit;
        QObject::connect(note, &QLineEdit::editingFinished, [events, note] {
            const QString text = note->text(); // Edit shows the record again
            if (events->FieldByName("Note")->AsString() == text) return;
            events->Edit();
            events->FieldByName("Note")->SetAsString(text);
            events->Post();
        });
        layout->addRow("&Note", note);

        auto* date = new TQtControl<TDBKalendo>;
        date->Control()->SetDataSource(eventSource);
        date->Control()->SetDataField("EventDate");
        QObject::connect(date, &TQtBridge::recordChosen, post);
        layout->addRow("&Date", date);

        auto* soldOut = new TQtControl<TTickora>;
        soldOut->Control()->SetDataSource(eventSource);
        soldOut->Control()->SetDataField("SoldOut");
        soldOut->Control()->SetCaption("Sold out");
        QObject::connect(soldOut, &TQtBridge::recordChosen, post);
        layout->addRow("&Sold out", soldOut);

        // The grid, and a check box of the grid's own form floating over its
        // Sold Out column.
        auto* grid = new TQtControl<TDBGrid>;
        grid->Control()->SetBounds(0, 0, 460, 160);
        grid->Control()->SetDataSource(eventSource);
        auto* floating = new TTickora(grid->Form());
        floating->SetParent(grid->Form());
        floating->SetDataSource(eventSource);
        floating->SetDataField("SoldOut");
        floating->GridParent()->SetGrid(grid->Control());
        floating->GridParent()->SetField("SoldOut");
        floating->GridParent()->SetActive(true);
        layout->addRow(grid);

        // The note follows the current event (the grid moves it).
        eventSource->OnDataChange = [events, note](TObject*, TField* field) {
            if (!field) note->setText(events->FieldByName("Note")->AsString());
        };
        note->setText(events->FieldByName("Note")->AsString());

        window.setCentralWidget(page);
        window.show();
        venue->setFocus();
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
