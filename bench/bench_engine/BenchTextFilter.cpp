// A keystroke of a text search over 1,000,000 venue names: TTable's text
// filter set (the table moves to its first record and reads a grid's window
// of 20), by the name's text index, against the same filter on a copy of the
// table without one, where the rows are read and tested one by one (the
// sequential scan). Texts of one or two letters, common words, rare words
// and absent ones; containing and word-start matching; with and without
// accents ignored. Also the size of the text index on disk and the
// process's resident size across the keystrokes.
//
// The names are three words from lists of a hundred each ("Zürich Golden
// Opera House"), every combination once, so each word is in 1% of the rows;
// a few rows hold a rare word instead of their last.

#include "BenchReport.h"
#include "DatasetActions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace DBEngine;

namespace {

constexpr int kWords = 100;
constexpr qint64 kRows = qint64(kWords) * kWords * kWords;

const char* const kPlaces[kWords] = {
    "Harbour",   "Riverside", "Lakeside",  "Northgate", "Westbrook",  "Kingsbridge", "Ashford",
    "Bramley",   "Carlton",   "Dunmore",   "Elmstead",  "Fairview",   "Glenwood",    "Hollybrook",
    "Ivy Lane",  "Juniper",   "Kestrel",   "Larkfield", "Millbrook",  "Newhaven",    "Oakridge",
    "Pinecrest", "Queensway", "Redcliffe", "Stonegate", "Thornbury",  "Upton",       "Valemont",
    "Whitmore",  "Yarrow",    "Zürich",    "São Paulo", "Kraków",     "İstanbul",    "Diyarbakır",
    "Málaga",    "Montréal",  "Genève",    "Köln",      "Düsseldorf", "Łódź",        "Århus",
    "Reykjavík", "Bogotá",    "Curaçao",   "Ørsted",    "Straßburg",  "Besançon",    "Cádiz",
    "Göteborg",  "Brno",      "Porto",     "Lyon",      "Turin",      "Seville",     "Bergen",
    "Dublin",    "Leeds",     "Bristol",   "Cardiff",   "Perth",      "Adelaide",    "Hobart",
    "Auckland",  "Nelson",    "Halifax",   "Quebec",    "Boston",     "Denver",      "Austin",
    "Tucson",    "Fresno",    "Omaha",     "Tulsa",     "Dayton",     "Akron",       "Salem",
    "Eugene",    "Boise",     "Helena",    "Fargo",     "Duluth",     "Macon",       "Mobile",
    "Biloxi",    "Natchez",   "Savannah",  "Raleigh",   "Durham",     "Norfolk",     "Bangor",
    "Concord",   "Hartford",  "Trenton",   "Dover",     "Albany",     "Ithaca",      "Utica",
    "Erie",      "Camden",
};
const char* const kDescriptors[kWords] = {
    "Grand",    "Royal",    "Blue",     "Golden",     "Silver",     "Civic",     "Festival",
    "Garden",   "Union",    "Empire",   "Crystal",    "Palace",     "Old Town",  "New",
    "Central",  "Little",   "Great",    "Upper",      "Lower",      "East",      "West",
    "North",    "South",    "Olde",     "Modern",     "Heritage",   "Victoria",  "Albert",
    "Jubilee",  "Liberty",  "Majestic", "Regal",      "Imperial",   "Apollo",    "Orpheum",
    "Rialto",   "Lyric",    "Alhambra", "Coliseum",   "Paramount",  "Criterion", "Savoy",
    "Strand",   "Adelphi",  "Gaiety",   "Vaudeville", "Fortune",    "Globe",     "Phoenix",
    "Prince's", "Queen's",  "King's",   "Duke's",     "Crown",      "Regent",    "Sovereign",
    "Mermaid",  "Swan",     "Red Lion", "White Hart", "Black Bull", "Green Man", "Rose",
    "Thistle",  "Shamrock", "Bluebell", "Primrose",   "Heather",    "Willow",    "Cedar",
    "Maple",    "Birch",    "Hazel",    "Rowan",      "Aspen",      "Laurel",    "Ivy",
    "Holly",    "Juniper",  "Sage",     "Saffron",    "Amber",      "Coral",     "Pearl",
    "Ruby",     "Emerald",  "Sapphire", "Opal",       "Onyx",       "Jade",      "Ivory",
    "Ebony",    "Scarlet",  "Crimson",  "Indigo",     "Violet",     "Lilac",     "Magnolia",
    "Orchid",   "Café",
};
const char* const kKinds[kWords] = {
    "Opera House",   "Arena",          "Amphitheatre", "Ballpark",    "Pavilion",
    "Cellar",        "Ice Centre",     "Playhouse",    "Green",       "Hall",
    "Concert Hall",  "Music Hall",     "Town Hall",    "Theatre",     "Café",
    "Brasserie",     "Bistro",         "Jazz Club",    "Stadium",     "Gallery",
    "Museum",        "Bandstand",      "Ballroom",     "Casino",      "Cinema",
    "Lounge",        "Tavern",         "Inn",          "Hotel",       "Chapel",
    "Cathedral",     "Abbey",          "Priory",       "Minster",     "Library",
    "Observatory",   "Planetarium",    "Aquarium",     "Zoo",         "Gardens",
    "Park",          "Common",         "Square",       "Market",      "Exchange",
    "Corn Exchange", "Assembly Rooms", "Guildhall",    "Institute",   "Academy",
    "Conservatoire", "School",         "College",      "Studio",      "Workshop",
    "Warehouse",     "Mill",           "Brewery",      "Distillery",  "Winery",
    "Boathouse",     "Pier",           "Lido",         "Baths",       "Spa",
    "Racecourse",    "Velodrome",      "Speedway",     "Rink",        "Dome",
    "Forum",         "Centre",         "Complex",      "Hub",         "Yard",
    "Quarter",       "Arcade",         "Emporium",     "Bazaar",      "Kiosk",
    "Crèmerie",      "Patisserie",     "Biergarten",   "Straßencafé", "Trattoria",
    "Taverna",       "Bodega",         "Cantina",      "Izakaya",     "Teahouse",
    "Coffee House",  "Chocolaterie",   "Fromagerie",   "Boulangerie", "Delicatessen",
    "Smokehouse",    "Grill",          "Diner",        "Canteen",     "Refectory",
};

// Venue i: every combination of the three lists once, spread over the row
// numbers so that neither order follows the words; ten rows hold the rare
// "Quixote" and ten the rare "Ærø" for their last word.
String VenueName(qint64 i) {
    const qint64 k = (i * 7919) % kRows;
    const String place = String::fromUtf8(kPlaces[k % kWords]);
    const String descriptor = String::fromUtf8(kDescriptors[(k / kWords) % kWords]);
    String kind = String::fromUtf8(kKinds[k / (kWords * kWords)]);
    if (i % 100003 == 7) kind = QStringLiteral("Quixote Theatre");
    if (i % 100003 == 11) kind = String::fromUtf8("Ærø Pavilion");
    return place + QLatin1Char(' ') + descriptor + QLatin1Char(' ') + kind;
}

TTableSchema VenuesSchema(const char* name) {
    TTableSchema s;
    s.Name = QString::fromLatin1(name);
    s.Fields = {{QStringLiteral("Id"), ftAutoInc, 0, false},
                {QStringLiteral("Name"), ftString, 60, false},
                {QStringLiteral("Capacity"), ftInteger, 0, false}};
    s.Indexes = {{QString(), {QStringLiteral("Id")}, true, true, false},
                 {QStringLiteral("ByName"), {QStringLiteral("Name")}, false, false, true}};
    return s;
}

qint64 DatabaseBytes(const QTemporaryDir& dir) {
    qint64 n = 0;
    for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files))
        n += f.size();
    return n;
}

// The database, once: Venues with a text index over Name, and Plain, the
// same rows without one.
struct TextFixture {
    QTemporaryDir Dir;
    TDatabasePtr Db;
    qint64 TableBytes = 0, IndexBytes = 0, TrigramBytes = 0, ContentBytes = 0;
    double BuildSeconds = 0;

    TextFixture() {
        Db = TDatabase::Create(Dir.path());
        for (const char* table : {"Venues", "Plain"}) {
            Db->CreateTable(VenuesSchema(table));
            TWriteTransaction tx(Db.get());
            TStatement ins(
                Db.get(),
                QStringLiteral("INSERT INTO %1 (Name, Capacity) VALUES (?, ?)").arg(table),
                QStringLiteral("fill"));
            for (qint64 i = 0; i < kRows; ++i) {
                ins.Bind(1, VenueName(i));
                ins.Bind(2, (i * 37) % 20000);
                ins.Step();
                ins.Reset();
            }
            tx.Commit();
        }
        Db->Exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const qint64 before = DatabaseBytes(Dir);
        QElapsedTimer timer;
        timer.start();
        Db->AddTextIndex(QStringLiteral("Venues"), QStringLiteral("Name"));
        BuildSeconds = double(timer.elapsed()) / 1000;
        Db->Exec(QStringLiteral("ANALYZE"));
        Db->Exec(QStringLiteral("PRAGMA cache_size=-65536"));
        Db->Exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        IndexBytes = DatabaseBytes(Dir) - before;
        // The pages of each part, where SQLite has its dbstat table.
        try {
            TStatement pages(Db.get(),
                             QStringLiteral("SELECT name, sum(pgsize) FROM dbstat WHERE name IN "
                                            "('Venues', 'Venues$ByName', 'Venues$TextName_data', "
                                            "'Venues$TextName_content') GROUP BY name"),
                             QStringLiteral("sizes"));
            while (pages.Step()) {
                const String name = pages.Column(0).toString();
                const qint64 bytes = pages.Column(1).toLongLong();
                (name.endsWith(QLatin1String("_data"))      ? TrigramBytes
                 : name.endsWith(QLatin1String("_content")) ? ContentBytes
                                                            : TableBytes) += bytes;
            }
        } catch (const EDBEngineError&) {
        }
    }
};

TextFixture& Fixture() {
    static TextFixture fixture;
    return fixture;
}

// Resident size of the process in kilobytes.
long ResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

long gResidentBefore = -1, gResidentAfter = -1;

struct TextCase {
    const char* label;
    const char* text;
    TTextMatch how;
    bool ignoreAccents;
};

const TextCase kCases[] = {
    {"short_common", "a", TTextMatch::Contains, false},
    {"short_common", "a", TTextMatch::WordStart, true},
    {"short_rare", "æ", TTextMatch::Contains, true},
    {"short_rare", "Æ", TTextMatch::WordStart, false},
    {"common", "hall", TTextMatch::Contains, false},
    {"common", "hall", TTextMatch::WordStart, true},
    {"common_accents", "cafe", TTextMatch::Contains, true},
    {"common_accents", "café", TTextMatch::WordStart, false},
    {"rare", "quixote", TTextMatch::Contains, true},
    {"rare", "quix", TTextMatch::WordStart, false},
    {"rare_accents", "ærø", TTextMatch::Contains, true},
    {"absent", "zanzibar", TTextMatch::Contains, false},
    {"absent", "zanzibar", TTextMatch::WordStart, true},
    {"absent_accents", "àbsënt", TTextMatch::Contains, true},
    // A word that starts the names: its rows stand together in name order.
    {"clustered", "zürich", TTextMatch::Contains, true},
    {"clustered", "Harbour", TTextMatch::WordStart, false},
};

// range(0): the case; range(1): 1 by the text index, 0 the table without one.
void BM_TextFilterKeystroke(benchmark::State& state) {
    const TextCase& c = kCases[state.range(0)];
    const bool indexed = state.range(1) != 0;
    TextFixture& f = Fixture();
    BenchActions::TableView view(f.Dir.path());
    view.table.SetTableName(QString::fromLatin1(indexed ? "Venues" : "Plain"));
    view.table.Open();
    const String text = String::fromUtf8(c.text);
    if (gResidentBefore < 0) gResidentBefore = ResidentKb();
    qint64 shown = 0;
    for (auto _ : state) {
        view.table.SetTextFilter(QStringLiteral("Name"), text, c.how, c.ignoreAccents);
        shown = view.table.WindowRecordCount();
        // The next keystroke starts from the whole table, as a user's does.
        state.PauseTiming();
        view.table.CancelTextFilter();
        state.ResumeTiming();
    }
    gResidentAfter = ResidentKb();
    state.counters["window"] = double(shown);
    state.SetLabel(std::string(c.label) + " \"" + c.text + "\" " +
                   (c.how == TTextMatch::Contains ? "contains" : "word start") +
                   (c.ignoreAccents ? " ignoring accents" : ""));
}

void AllCases(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < int(std::size(kCases)); ++i)
        for (int indexed : {1, 0})
            b->Args({i, indexed});
}

BENCHMARK(BM_TextFilterKeystroke)->Apply(AllCases)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

void PrintTextFilterSummary(const TSummaryReporter& r) {
    if (!r.Find("BM_TextFilterKeystroke/0/1/real_time")) return;
    const TextFixture& f = Fixture();
    std::printf("\nText filter keystroke over %lld names, first window of 20 (mean +- stddev of "
                "the repetitions; target <= 16 ms), by the text index and by a scan of the "
                "table without one:\n",
                kRows);
    auto spread = [&](const std::string& name) {
        const TSummaryReporter::Result* res = r.Find(name);
        return res && res->Stddev >= 0 ? res->Stddev : 0.0;
    };
    for (int i = 0; i < int(std::size(kCases)); ++i) {
        const TextCase& c = kCases[i];
        const std::string n = "BM_TextFilterKeystroke/" + std::to_string(i);
        const double index = r.Time(n + "/1/real_time"), scan = r.Time(n + "/0/real_time");
        // Padded by characters, not bytes, so that the columns line up.
        const QByteArray text = String::fromUtf8(c.text).leftJustified(9).toUtf8();
        std::printf("  %-15s %s %-9s %-6s index %7.3f +-%6.3f ms (%-6s) scan %7.1f +-%5.1f ms\n",
                    c.label, text.constData(),
                    c.how == TTextMatch::Contains ? "contains" : "wordstart",
                    c.ignoreAccents ? "folded" : "plain", index, spread(n + "/1/real_time"),
                    index <= 16 ? "met" : "MISSED", scan, spread(n + "/0/real_time"));
    }
    std::printf("  text index: %.1f MB more on disk; dbstat: %.1f MB of trigrams, %.1f MB of "
                "folded texts (the table and its name index: %.1f MB); built in %.1f s\n",
                f.IndexBytes / 1048576.0, f.TrigramBytes / 1048576.0, f.ContentBytes / 1048576.0,
                f.TableBytes / 1048576.0, f.BuildSeconds);
    std::printf("  resident size across the keystrokes: %ld kB before, %ld kB after\n",
                gResidentBefore, gResidentAfter);
}
