/*
 * Builds the seven sample tables (venues, events, customers, orders, vendors, parts and fish) as
 * schemas plus rows computed from constant arrays and fixed formulas, with no random input. Each
 * builder fills a SampleTable whose row values follow its schema's field order, and uses the
 * Field, Primary, Secondary and TextIndex helpers to describe the schema. MakeSampleTables calls
 * the builders in a fixed order. It passes the customer and vendor row counts to the orders and
 * parts builders, whose key formulas repeat those of the tables they refer to. Event and fish rows
 * carry PNG pictures drawn from clip art while the rows are being built.
 */
#include "SampleRows.h"

#include "DateTime.h"
#include "Pictures.h"

#include <QDate>
#include <QTime>

using namespace DBEngine;

namespace {

// Size defaults to 0 and required to false, so callers name only the settings that differ.
TFieldDesc Field(const char* name, TFieldType type, int size = 0, bool required = false) {
    return TFieldDesc{QString::fromLatin1(name), type, size, required};
}

// The key index has an empty name and a single field, with both leading flags set and the last
// flag, the one Secondary fills from caseInsensitive, clear.
TIndexDesc Primary(const char* field) {
    return TIndexDesc{String(), {QString::fromLatin1(field)}, true, true, false};
}

// Both leading flags stay clear. caseInsensitive defaults to true and is passed as false only for
// the date and number indexes ByDate, ByCustNo and ByVendor.
TIndexDesc Secondary(const char* name, QStringList fields, bool caseInsensitive = true) {
    return TIndexDesc{QString::fromLatin1(name), fields, false, false, caseInsensitive};
}

// A text index over the display field of a table that the lookup and search
// combos search for typed text.
TIndexDesc TextIndex(const char* name, const char* field) {
    // Every flag in the brace list is clear, case-insensitivity included. Text is not part of the
    // list, so it is set after construction.
    TIndexDesc ix{QString::fromLatin1(name), {QString::fromLatin1(field)}, false, false, false};
    ix.Text = true;
    return ix;
}

// Wraps the engine's encoded date in a QVariant so it can sit in a row beside the other values.
QVariant Day(int y, int m, int d) {
    return QVariant(EncodeDate(y, m, d));
}
// The two trailing parts passed to EncodeTime are zero, so only hours and minutes vary.
QVariant Clock(int h, int n) {
    return QVariant(EncodeTime(h, n, 0, 0));
}

// ---- Venues and events ----------------------------------------------------------

struct Venue {
    int no;
    const char* name;
    int capacity;
};

// VenueNo values 1 to 10, which the venue member of each event refers to. The value 99 used by one
// event has no entry here.
const Venue kVenues[] = {
    {1, "Harbour Arena", 18000},        {2, "Riverside Amphitheatre", 9500},
    {3, "Grand Opera House", 2100},     {4, "Civic Ballpark", 32000},
    {5, "Lakeside Pavilion", 4200},     {6, "The Blue Note Cellar", 350},
    {7, "Northgate Ice Centre", 12500}, {8, "Old Town Playhouse", 780},
    {9, "Festival Green", 25000},       {10, "Westbrook Hall", 1600},
};

// One events row before conversion. venue is a VenueNo, kind must match an entry of kEventKinds,
// and month, day, hour and minute are combined with the fixed year in Events().
struct Event {
    const char* name;
    const char* kind;
    int venue;
    int month, day;
    int hour, minute;
    double price;
    bool soldOut;
};

// The poster picture of each kind of event, from the clip art collection.
struct EventKind {
    const char* kind;
    const char* clipArt;
};

// Searched by ClipArtOf with qstrcmp, an exact case-sensitive compare. Every kind used in kEvents
// needs an entry here. The paths are relative to ClipArtFolder().
const EventKind kEventKinds[] = {
    {"Symphony", "recreation/music/violin_colour_ganson.svg"},
    {"Ballet", "people/ballerina_architetto_fra_01.svg"},
    {"Hockey", "people/pattinatrice_architetto__01.svg"},
    {"Baseball", "recreation/sports/baseball_glove_ganson.svg"},
    {"Jazz", "recreation/music/saxophone_jarno_vasamaa_.svg"},
    {"Theatre", "office/feather.svg"},
    {"Fireworks", "recreation/holiday/fireworks_ganson1.svg"},
    {"Soccer", "recreation/sports/soccer_ball_ganson.svg"},
    {"Opera", "people/a_man_singing_01.svg"},
    {"Comedy", "recreation/music/microphone_stand_gerald__01.svg"},
    {"Folk", "recreation/music/guitar_ganson.svg"},
    {"Brass", "recreation/music/trumpet_b_flat_colour_ganso.svg"},
    {"Market", "recreation/holiday/midautumn1_01.svg"},
    {"Rock", "recreation/music/electric_guitar_andrea__01r.svg"},
    {"Chamber", "recreation/music/cello_mo_01.svg"},
    {"Fair", "recreation/party/balloons_01.svg"},
    {"Circus", "people/brozo_the_clown_enrique__01.svg"},
};

// Scans the kinds in order and returns the first match. An unknown kind throws, and the exception
// propagates out of Events() and MakeSampleTables().
QString ClipArtOf(const char* kind) {
    for (const EventKind& k : kEventKinds)
        if (qstrcmp(k.kind, kind) == 0) return QString::fromLatin1(k.clipArt);
    throw Exception(
        QStringLiteral("No poster for events of kind %1").arg(QString::fromLatin1(kind)));
}

// The order of this list fixes each event's EventNo, from 1 for the first entry to 30 for the
// last. Names fit the 30-character Name field, and Riverlights Fireworks Festival uses all 30
// characters.
const Event kEvents[] = {
    {"Midsummer Symphony Gala", "Symphony", 2, 6, 21, 19, 30, 45.00, false},
    {"Swan Lake", "Ballet", 3, 2, 14, 20, 0, 68.50, true},
    {"Harbour Hawks vs. Ice Kings", "Hockey", 7, 1, 9, 19, 0, 32.00, false},
    {"Opening Day Doubleheader", "Baseball", 4, 4, 3, 13, 5, 18.00, false},
    {"Late Night Jazz Trio", "Jazz", 6, 3, 12, 22, 0, 25.00, true},
    {"The Merchant of Venice", "Theatre", 8, 5, 8, 19, 30, 38.00, false},
    {"Riverlights Fireworks Festival", "Fireworks", 9, 7, 4, 21, 15, 10.00, false},
    {"Cup Final: Comets vs. Tigers", "Soccer", 1, 3, 28, 18, 30, 55.00, true},
    {"La Traviata", "Opera", 3, 10, 17, 19, 0, 92.00, false},
    {"Stand-up Saturday", "Comedy", 10, 9, 19, 20, 30, 22.50, false},
    {"Autumn Folk Gathering", "Folk", 5, 9, 26, 17, 0, 28.00, false},
    {"The Nutcracker", "Ballet", 3, 12, 20, 14, 0, 74.00, true},
    {"Charity All-Star Game", "Soccer", 1, 2, 2, 19, 0, 40.00, false},
    {"Blues on the Water", "Jazz", 5, 8, 15, 20, 0, 30.00, false},
    {"A Midsummer Night's Dream", "Theatre", 2, 7, 23, 20, 0, 35.00, false},
    {"Junior League Championship", "Baseball", 4, 8, 29, 11, 0, 8.00, false},
    {"Winter Classic", "Hockey", 7, 12, 31, 16, 0, 60.00, true},
    {"Brass Band Spectacular", "Brass", 10, 11, 11, 15, 0, 19.50, false},
    {"Lantern Night Market", "Market", 9, 10, 31, 18, 0, 5.00, false},
    {"The Magic Flute", "Opera", 3, 4, 25, 19, 30, 85.00, false},
    {"Improv Marathon", "Comedy", 8, 6, 6, 21, 0, 15.00, false},
    {"Rock the Harbour", "Rock", 1, 8, 8, 20, 30, 65.00, true},
    {"Giselle", "Ballet", 10, 3, 7, 19, 30, 48.00, false},
    {"Ice Kings vs. Storm", "Hockey", 7, 11, 22, 19, 30, 34.00, false},
    {"Spring Jazz Brunch", "Jazz", 6, 5, 17, 11, 30, 27.00, false},
    {"Shakespeare in the Park", "Theatre", 9, 7, 12, 18, 30, 0.00, false},
    {"Opener: Comets vs. Rays", "Soccer", 1, 10, 24, 19, 0, 45.00, false},
    {"Kite and Balloon Fair", "Fair", 9, 5, 1, 10, 0, 3.00, false},
    {"Candlelight Chamber Music", "Chamber", 10, 1, 30, 19, 0, 36.00, false},
    // A touring show whose venue has not been entered in the venues table.
    {"Travelling Circus Spectacular", "Circus", 99, 6, 2, 15, 0, 24.00, false},
};

SampleTable Venues() {
    SampleTable t;
    t.Schema.Name = QStringLiteral("venues");
    t.Schema.Fields = {Field("VenueNo", ftInteger, 0, true), Field("Venue", ftString, 30),
                       Field("Capacity", ftInteger)};
    t.Schema.Indexes = {Primary("VenueNo"), Secondary("ByVenue", {"Venue"})};
    // Each row holds three values in field order: number, name, capacity.
    for (const Venue& v : kVenues)
        t.Rows.push_back({v.no, QString::fromLatin1(v.name), v.capacity});
    return t;
}

SampleTable Events() {
    SampleTable t;
    t.Schema.Name = QStringLiteral("events");
    // EventNo is declared ftAutoInc, yet every row below still supplies its number explicitly.
    t.Schema.Fields = {Field("EventNo", ftAutoInc),  Field("Name", ftString, 30),
                       Field("VenueNo", ftInteger),  Field("Date", ftDate),
                       Field("Time", ftTime),        Field("Price", ftCurrency),
                       Field("Sold Out", ftBoolean), Field("Photo", ftGraphic)};
    t.Schema.Indexes = {Primary("EventNo"), Secondary("ByName", {"Name"}),
                        Secondary("ByDate", {"Date"}, false)};
    // n counts rows from 1 and serves both as EventNo and as the poster seed.
    int n = 0;
    for (const Event& e : kEvents) {
        ++n;
        const QString name = QString::fromLatin1(e.name);
        // A poster is rendered for every row while the table is built, 30 in all. The seed n *
        // 7919 gives each event its own value, for example 7919 for the first and 15838 for the
        // second.
        t.Rows.push_back({n, name, e.venue, Day(2027, e.month, e.day), Clock(e.hour, e.minute),
                          e.price, e.soldOut,
                          DrawEventPoster(name, ClipArtOf(e.kind), unsigned(n * 7919))});
    }
    return t;
}

// ---- Customers and orders ---------------------------------------------------------

const char* kCompanies[] = {
    "Abalone Dive Outfitters",
    "Blue Lagoon Travel",
    "Coral Reef Supply Co.",
    "Deep Water Charters",
    "Estuary Sports",
    "Fathom Five Divers",
    "Gulfstream Marine",
    "Harbour Scuba Centre",
    "Island Hopper Tours",
    "Jetty Bait & Tackle",
    "Kelp Forest Expeditions",
    "Leeward Sailing Club",
    "Mariner's Chest",
    "Neptune's Wetsuits",
    "Ocean Edge Rentals",
    "Pearl Bay Resort",
    "Quayside Dive Shop",
    "Reef Runner Boats",
    "Saltwater Adventures",
    "Tidewater Outfitters",
    "Undertow Surf Shop",
    "Voyager Dive Club",
    "Wavecrest Diving",
    "Xanadu Island Resort",
    "Yellowfin Sportfishing",
    "Zephyr Watersports",
    "Anchor Point Marina",
    "Barracuda Bay Divers",
    "Cape Cod Snorkel",
    "Driftwood Dive Lodge",
    "Eddystone Sub Aqua",
    "Flotsam & Jetsam Traders",
    "Grotto Diving Academy",
    "Hammerhead Holidays",
    "Inlet Kayak Co.",
    "Jade Sea Excursions",
    "Kingfisher Dive Tours",
    "Lighthouse Sea Sports",
    "Manta Ray Cruises",
    "Nautilus Explorers",
    "Offshore Gear Ltd.",
    "Poseidon Diving Systems",
    "Quarry Lake Divers",
    "Riptide Rentals",
    "Seahorse Scuba",
    "Trident Aquatics",
    "Underwater Photography Co.",
    "Vortex Dive Gear",
    "Whitecap Outfitters",
    "Yacht Club Provisions",
    "Zenith Dive Travel",
    "Atoll Adventures",
    "Breakwater Scuba",
    "Current Divers Inc.",
    "Dolphin Cove Tours",
};

const char* kCities[] = {"Kailua",   "Key West", "San Diego", "Honolulu",   "Monterey",
                         "Freeport", "Nassau",   "Cozumel",   "Bridgetown", "Hamilton"};

SampleTable Customers() {
    SampleTable t;
    t.Schema.Name = QStringLiteral("customer");
    t.Schema.Fields = {Field("CustNo", ftFloat, 0, true), Field("Company", ftString, 30),
                       Field("Addr1", ftString, 30),      Field("City", ftString, 15),
                       Field("Phone", ftString, 15),      Field("Contact", ftString, 20)};
    t.Schema.Indexes = {Primary("CustNo"), Secondary("ByCompany", {"Company"}),
                        TextIndex("TextCompany", "Company")};
    // The street, city and contact lists repeat with n modulo their sizes (5, 10 and 6). For
    // example, n = 7 gets the address 59 Coral Way (10 + 7 * 7), the city Cozumel and the contact
    // Ben Holt.
    const char* streets[] = {"Shore Rd.", "Harbour St.", "Coral Way", "Bay Blvd.", "Pier Ave."};
    const char* contacts[] = {"Ann Marsh", "Ben Holt",   "Cara Diaz",
                              "Dev Patel", "Eve Moreau", "Finn Okoro"};
    // n starts at 0 and is incremented at the end of the loop, unlike in Events(), where it starts
    // at 1.
    int n = 0;
    for (const char* company : kCompanies) {
        // CustNo is stored as a float but always holds an integer. For the 55 companies it runs
        // 1200, 1231, … 2874, and Orders repeats this formula.
        const int custNo = 1200 + n * 31;
        // The phone suffix 1000 + (n * 373) % 9000 always lies between 1000 and 9999, so the
        // four-digit zero padding never adds a zero. For example, n = 3 gives 555-2119.
        t.Rows.push_back(
            {double(custNo), QString::fromLatin1(company),
             QStringLiteral("%1 %2").arg(10 + n * 7).arg(QString::fromLatin1(streets[n % 5])),
             QString::fromLatin1(kCities[n % 10]),
             QStringLiteral("555-%1").arg(1000 + (n * 373) % 9000, 4, 10, QLatin1Char('0')),
             QString::fromLatin1(contacts[n % 6])});
        ++n;
    }
    return t;
}

// customerCount must be positive because it is the modulus that picks each order's customer; zero
// would divide by zero.
SampleTable Orders(int customerCount) {
    SampleTable t;
    t.Schema.Name = QStringLiteral("orders");
    t.Schema.Fields = {Field("OrderNo", ftFloat, 0, true), Field("CustNo", ftFloat, 0, true),
                       Field("SaleDate", ftDate),          Field("PaymentMethod", ftString, 7),
                       Field("ItemsTotal", ftCurrency),    Field("AmountPaid", ftCurrency)};
    t.Schema.Indexes = {Primary("OrderNo"), Secondary("ByCustNo", {"CustNo"}, false)};
    // The methods the orders' payment list offers.
    const char* methods[] = {"AmEx", "Check", "Credit", "COD", "MC", "Visa"};
    for (int i = 0; i < 240; ++i) {
        // For example, i = 7 gives (119 + 1) % 55 = 10. The row turns that into CustNo 1200 + 10 *
        // 31 = 1510, the formula Customers uses, so every order points at an existing customer.
        const int customer = (i * 17 + i / 5) % customerCount;
        // Totals stay between 100.00 and 5099.99. For example, i = 1 gives 100 + 7919 / 100 =
        // 179.19.
        const double total = 100.0 + ((i * 7919) % 500000) / 100.0;
        // Every fourth order, starting with i = 0, is half paid: that order's total of 100.00 gets
        // 50.00 paid.
        const double paid = (i % 4 == 0) ? total / 2 : total;
        // Sale dates span 340 days from the fixed start. For example, i = 113 is 339 days on, the
        // last, and i = 114 wraps round to 2 days.
        const QDate date = QDate(2026, 1, 5).addDays((i * 3) % 340);
        // OrderNo runs from 1001 to 1240, and the date is re-encoded from the QDate parts. The
        // payment index (i * 5 + i / 6) % 6 gives AmEx for i = 7, because (35 + 1) % 6 = 0.
        t.Rows.push_back({double(1001 + i), double(1200 + customer * 31),
                          QVariant(EncodeDate(date.year(), date.month(), date.day())),
                          QString::fromLatin1(methods[(i * 5 + i / 6) % 6]), total, paid});
    }
    return t;
}

// ---- Parts and vendors ------------------------------------------------------------

const char* kVendors[] = {"Cacor Corporation",   "Underwater Supply",   "J.W. Luscher Mfg.",
                          "Scuba Professionals", "Divers' Supply Shop", "Techniques",
                          "Perry Scuba",         "Beauchat, Inc.",      "Amor Aqua",
                          "Aqua Research Corp.", "B&K Undersea Photo",  "Diving International"};

SampleTable Vendors() {
    SampleTable t;
    t.Schema.Name = QStringLiteral("vendors");
    t.Schema.Fields = {Field("VendorNo", ftFloat, 0, true), Field("VendorName", ftString, 30),
                       Field("City", ftString, 20), Field("Phone", ftString, 15),
                       Field("Preferred", ftBoolean)};
    t.Schema.Indexes = {Primary("VendorNo"), Secondary("ByVendorName", {"VendorName"}),
                        TextIndex("TextVendorName", "VendorName")};
    int n = 0;
    for (const char* name : kVendors) {
        // VendorNo 2000 + n * 14 gives 2000 to 2154 for the 12 vendors. The city index (n * 3) %
        // 10 gives Honolulu for n = 1, the phone suffix runs from 2100 to 2947, and Preferred
        // holds only for n = 0, 3, 6 and 9.
        t.Rows.push_back({double(2000 + n * 14), QString::fromLatin1(name),
                          QString::fromLatin1(kCities[(n * 3) % 10]),
                          QStringLiteral("800-555-%1").arg(2100 + n * 77), n % 3 == 0});
        ++n;
    }
    return t;
}

// vendorCount must be positive because it is the modulus for each part's vendor. VendorNo is
// rebuilt with the Vendors formula, so each part points at a listed vendor.
SampleTable Parts(int vendorCount) {
    SampleTable t;
    t.Schema.Name = QStringLiteral("parts");
    t.Schema.Fields = {Field("PartNo", ftFloat, 0, true),  Field("VendorNo", ftFloat),
                       Field("Description", ftString, 30), Field("OnHand", ftFloat),
                       Field("OnOrder", ftFloat),          Field("Cost", ftCurrency),
                       Field("ListPrice", ftCurrency)};
    t.Schema.Indexes = {Primary("PartNo"), Secondary("ByDescription", {"Description"}),
                        Secondary("ByVendor", {"VendorNo"}, false),
                        TextIndex("TextDescription", "Description")};
    const char* items[] = {"Dive Mask", "Snorkel",       "Fins",        "Wetsuit", "Regulator",
                           "BC Vest",   "Dive Computer", "Depth Gauge", "Compass", "Dive Light",
                           "Tank",      "Weight Belt",   "Gloves",      "Boots"};
    const char* grades[] = {"Standard", "Pro", "Compact", "Deluxe"};
    // 56 rows = 14 items × 4 grades: i % 14 picks the item and i / 14 the grade, so each pair
    // occurs exactly once. For example, i = 15 is Snorkel Pro.
    for (int i = 0; i < 56; ++i) {
        // Costs range from 8.00 to 407.99. For example, i = 2 gives cost 8 + 1226 / 100 = 20.26,
        // list price 20.26 * 1.6 = 32.416, and PartNo 900 + 2 * 37 = 974.
        const double cost = 8.0 + ((i * 613) % 40000) / 100.0;
        t.Rows.push_back({double(900 + i * 37), double(2000 + (i % vendorCount) * 14),
                          QStringLiteral("%1 %2").arg(QString::fromLatin1(items[i % 14]),
                                                      QString::fromLatin1(grades[i / 14])),
                          double((i * 13) % 90), double((i * 7) % 40), cost, cost * 1.6});
    }
    return t;
}

// ---- Fish ---------------------------------------------------------------------

struct Fish {
    // Feeds the Category column, which has both a sorted index and the text index.
    const char* category;
    const char* common;
    const char* species;
    // Feeds both length columns: the centimetres directly, and the inches after conversion in
    // BioLife().
    double lengthCm;
    const char* clipArt; // its picture in the clip art collection
    const char* notes;
};

// Twenty entries. The first ten have distinct categories and pictures, and the last ten reuse the
// picture of their category. The order of the list fixes each Species No.
const Fish kFish[] = {
    {"Angelfish", "Altum Angelfish", "Pterophyllum altum", 18,
     "animals/fish/altum_angelfish_01.svg",
     "The tallest of the freshwater angelfish; lives in the blackwater rivers of the Orinoco "
     "basin and glides between sunken branches."},
    {"Bluefish", "Bluefish", "Pomatomus saltatrix", 110,
     "computer/icons/lemon-theme/apps/bluefish.svg",
     "A fierce hunter with sharp teeth that follows schools of smaller fish along warm coasts."},
    {"Cichlid", "Giraffe Cichlid", "Nimbochromis venustus", 25,
     "animals/fish/giraffe_cichlid_01.svg",
     "Named for its blotched pattern; lies still on the sand of Lake Malawi and ambushes small "
     "fish."},
    {"Damselfish", "Garibaldi", "Hypsypops rubicundus", 30,
     "animals/fish/pescetto_arancione_archi_01.svg",
     "A bright orange damselfish of the Californian kelp forests; the male guards a nest of red "
     "algae."},
    {"Goldfish", "Common Goldfish", "Carassius auratus", 30, "animals/fish/brown_fish_01.svg",
     "Bred from a wild carp in China over a thousand years ago; left in a pond it turns back to "
     "olive brown."},
    {"Gourami", "Yellow Gourami", "Trichopodus trichopterus", 15,
     "animals/fish/yellow_gourami_01.svg",
     "Breathes air at the surface with a labyrinth organ; the male builds a nest of bubbles."},
    {"Grayling", "Arctic Grayling", "Thymallus arcticus", 76,
     "animals/fish/arctic_greyling_ganson.svg",
     "Known by its great sail-like dorsal fin; lives in cold, clear rivers of the far north."},
    {"Loach", "Clown Loach", "Chromobotia macracanthus", 30, "animals/fish/clown_loach_01.svg",
     "Orange with three black bands; clicks its teeth and lives in groups in the rivers of Borneo "
     "and Sumatra."},
    {"Pufferfish", "Red Puffer", "Arothron meleagris", 50,
     "animals/fish/bofish_massimo_aiello_r.svg",
     "Swallows water to blow itself up into a round ball when a predator comes near."},
    {"Seahorse", "Lined Seahorse", "Hippocampus erectus", 17, "animals/fish/seahorse.svg",
     "The male carries the eggs in a pouch until they hatch."},

    // Close relatives share the picture of their kind.
    {"Angelfish", "Freshwater Angelfish", "Pterophyllum scalare", 15,
     "animals/fish/altum_angelfish_01.svg",
     "The angelfish of home aquariums; pairs clean a broad leaf and guard their eggs on it."},
    {"Cichlid", "Livingston's Cichlid", "Nimbochromis livingstonii", 25,
     "animals/fish/giraffe_cichlid_01.svg",
     "Lies on its side on the lake floor like a dead fish and snaps up the small fish that come "
     "to look."},
    {"Goldfish", "Crucian Carp", "Carassius carassius", 45, "animals/fish/brown_fish_01.svg",
     "A bronze carp of still ponds that survives the winter under ice with almost no oxygen."},
    {"Goldfish", "Prussian Carp", "Carassius gibelio", 35, "animals/fish/brown_fish_01.svg",
     "Many populations are all female and need the males of other carp only to start their eggs."},
    {"Gourami", "Honey Gourami", "Trichogaster chuna", 5, "animals/fish/yellow_gourami_01.svg",
     "A small, peaceful gourami; the male turns deep honey yellow when it courts."},
    {"Grayling", "European Grayling", "Thymallus thymallus", 60,
     "animals/fish/arctic_greyling_ganson.svg",
     "Smells faintly of thyme, which gave it its scientific name; rises to insects in fast "
     "rivers."},
    {"Loach", "Tiger Loach", "Syncrossus hymenophysa", 21, "animals/fish/clown_loach_01.svg",
     "Banded like its cousin the clown loach and just as fond of hiding under stones by day."},
    {"Pufferfish", "Dwarf Puffer", "Carinotetraodon travancoricus", 3,
     "animals/fish/bofish_massimo_aiello_r.svg",
     "One of the smallest pufferfish; lives in the rivers of southern India and eats snails."},
    {"Seahorse", "Big-belly Seahorse", "Hippocampus abdominalis", 35, "animals/fish/seahorse.svg",
     "The largest seahorse; holds on to sea grass with its tail in the cool waters of Australia."},
    {"Seahorse", "Thorny Seahorse", "Hippocampus histrix", 17, "animals/fish/seahorse.svg",
     "Covered in long spines; changes its colour to match the sponges it clings to."},
};

SampleTable BioLife() {
    SampleTable t;
    t.Schema.Name = QStringLiteral("biolife");
    t.Schema.Fields = {Field("Species No", ftFloat, 0, true),
                       Field("Category", ftString, 15),
                       Field("Common_Name", ftString, 30),
                       Field("Species Name", ftString, 40),
                       Field("Length (cm)", ftFloat),
                       Field("Length_In", ftFloat),
                       Field("Notes", ftMemo),
                       Field("Graphic", ftGraphic)};
    t.Schema.Indexes = {Primary("Species No"), Secondary("ByCategory", {"Category"}),
                        Secondary("ByCommonName", {"Common_Name"}),
                        TextIndex("TextCategory", "Category")};
    int n = 0;
    for (const Fish& f : kFish) {
        ++n;
        // Species No 90000 + n * 10, with n from 1, gives 90010 to 90200. Length_In is rounded to
        // one decimal: 18 cm / 2.54 = 7.087, times 10 rounds to 71, giving 7.1. DrawFish is called
        // for every row, including rows whose picture an earlier row already used.
        t.Rows.push_back({double(90000 + n * 10), QString::fromLatin1(f.category),
                          QString::fromLatin1(f.common), QString::fromLatin1(f.species), f.lengthCm,
                          std::round(f.lengthCm / 2.54 * 10) / 10, QString::fromLatin1(f.notes),
                          DrawFish(QString::fromLatin1(f.clipArt))});
    }
    return t;
}

} // namespace

// Customers and vendors are built before the tables that depend on them. Each row count is read
// before std::move, because the rows of a moved-from table can no longer be relied on. The counts
// then become the modulus in Orders and Parts.
std::vector<SampleTable> MakeSampleTables() {
    std::vector<SampleTable> tables;
    tables.push_back(Venues());
    tables.push_back(Events());
    SampleTable customers = Customers();
    const int customerCount = int(customers.Rows.size());
    tables.push_back(std::move(customers));
    tables.push_back(Orders(customerCount));
    SampleTable vendors = Vendors();
    const int vendorCount = int(vendors.Rows.size());
    tables.push_back(std::move(vendors));
    tables.push_back(Parts(vendorCount));
    tables.push_back(BioLife());
    return tables;
}
