// The lookup combo around its search: property errors, validation, the
// record filter, the lookup table's index and position after every search,
// new records through OnNewRecord, and the dataset helpers.
#include "LookupTestSupport.h"

#include <stdexcept>

namespace {

// ---- Property errors --------------------------------------------------------------

TEST_F(LookupTest, IndexNamesOnAQueryLookupRaiseTheirMessagesAndStayEmpty) {
    // The two index names whose setters are tried against a query source.
    enum Name { LookupIndex, LinkIndex };
    struct Case {
        const char* what;
        Name name;
        const char* value;
        // An empty message means the setter must not raise.
        const char* message; // empty: no error
    };
    const Case cases[] = {
        {"LookupIndex on a query", LookupIndex, "ByVenue",
         "LookupIndex is not used when LookupSource Dataset inherits from TQuery."},
        {"LinkIndex on a query", LinkIndex, "ByVenue",
         "LinkIndex is not used when LookupSource Dataset inherits from TQuery."},
        {"an empty LookupIndex never raises", LookupIndex, "", ""},
        {"an empty LinkIndex never raises", LinkIndex, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case switches to the query source first, so the setter always meets a query.
        UseQuery();
        String message;
        try {
            if (c.name == LookupIndex)
                combo->SetLookupIndex(QString::fromLatin1(c.value));
            else
                combo->SetLinkIndex(QString::fromLatin1(c.value));
        } catch (const EInvalidOperation& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, QString::fromLatin1(c.message));
        // Whether it raised or not, the property that was set reads back empty.
        EXPECT_EQ(c.name == LookupIndex ? combo->LookupIndex() : combo->LinkIndex(), String());
    }
    // On a table the names are stored; a query source assigned later empties them.
    UseTable();
    combo->SetLookupIndex("ByVenue");
    combo->SetLinkIndex("ByVenue");
    EXPECT_EQ(combo->LookupIndex(), "ByVenue");
    // Switching the source to a query afterwards empties both names that the table had stored.
    UseQuery();
    EXPECT_EQ(combo->LookupIndex(), String());
    EXPECT_EQ(combo->LinkIndex(), String());
}

TEST_F(LookupTest, OpeningTheLookupDefaultsAndChecksItsFieldNames) {
    struct Case {
        const char* what;
        const char* linkField;
        const char* display;
        const char* message;
        const char* linkAfter;
        const char* displayAfter;
    };
    // An empty link field takes the first display field, so "Capacity;Venue" gives "Capacity". An
    // empty display takes the link field. Names that fail the check are kept as they were set.
    const Case cases[] = {
        {"the link field defaults to the first display field", "", "Capacity;Venue", "", "Capacity",
         "Capacity;Venue"},
        {"the display defaults to the link field", "Venue", "", "", "Venue", "Venue"},
        {"both empty stay empty", "", "", "", "", ""},
        {"a display field that is missing", "VenueNo", "Nope;Venue", "Field 'Nope' not found",
         "VenueNo", "Nope;Venue"},
        {"a link field that is missing", "Nope", "Venue", "Field 'Nope' not found", "Nope",
         "Venue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lookup table is closed first because the defaults and the checks take effect when it
        // opens.
        venues->Close();
        combo->SetLinkField(QString::fromLatin1(c.linkField));
        combo->SetLookupDisplay(QString::fromLatin1(c.display));
        String message;
        try {
            // Opening raises EInvalidOperation for a missing name, and the catch keeps its message
            // for the comparison.
            venues->Open();
        } catch (const EInvalidOperation& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, QString::fromLatin1(c.message));
        EXPECT_EQ(combo->LinkField(), QString::fromLatin1(c.linkAfter));
        EXPECT_EQ(combo->LookupDisplay(), QString::fromLatin1(c.displayAfter));
    }
}

// ---- Showing the field's value ----------------------------------------------------

TEST_F(LookupTest, TheFieldsValueIsShownByItsLookupRecord) {
    struct Case {
        const char* what;
        int event;
        const char* display;
        const char* text;
        bool found;
        int maxLength;
    };
    // Events 3 and 4 show nothing and report Found false. A text display field limits the length
    // to 30, while Capacity first sets no limit.
    const Case cases[] = {
        {"a venue number shows the venue's name", 2, "Venue;Capacity", "O'Malley's Pub", true, 30},
        {"a number without lookup record shows nothing", 3, "Venue;Capacity", "", false, 30},
        {"a null shows nothing", 4, "Venue", "", false, 30},
        {"a numeric display field sets no length limit", 1, "Capacity;Venue", "12000", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        combo->SetLookupDisplay(QString::fromLatin1(c.display));
        GoToEvent(c.event);
        EXPECT_EQ(combo->Text(), QString::fromUtf8(c.text));
        EXPECT_EQ(combo->Found(), c.found);
        EXPECT_EQ(combo->MaxLength(), c.maxLength);
    }
}

// ---- Validation and the record filter ---------------------------------------------

TEST_F(LookupTest, ValidationRejectsCandidatesAndTheSearchGoesOnToTheNext) {
    // rejected lists the VenueNo values the handler refuses. lookup is the VenueNo the lookup
    // table ends on.
    struct Case {
        const char* what;
        bool query;
        QList<int> rejected;
        const char* text;
        bool found;
        int lookup;
    };
    // For "ba" on the table, the candidates come in the order 3, 8, 2. When all of them are
    // refused, the table goes back to 4, where Locate put it.
    const Case cases[] = {
        {"the next record in the index is offered", false, {3}, "ba", true, 8},
        {"and the one after that", false, {3, 8}, "ba", true, 2},
        {"no acceptable candidate: nothing found", false, {2, 3, 8}, "ba", false, 4},
        {"a query offers the next matching record further on", true, {2}, "ba", true, 3},
        {"a query with every candidate rejected", true, {2, 3, 8}, "ba", false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.query)
            UseQuery();
        else
            UseTable();
        // The handler captures the loop's case by reference, so it is cleared after the loop.
        combo->OnValidateSearch = [&](TObject*, TDataSet* ds, String, bool& accept) {
            accept = !c.rejected.contains(ds->FieldByName("VenueNo")->AsInteger());
        };
        // Each search starts from VenueNo 4, so a failed search shows up as the table still on 4.
        combo->LookupDataSet()->Locate("VenueNo", 4, {});
        combo->Search(QString::fromLatin1(c.text), true);
        EXPECT_EQ(combo->MatchValid(), c.found);
        // MatchText is empty exactly when no valid match was found.
        EXPECT_EQ(combo->MatchText().isEmpty(), !c.found);
        EXPECT_EQ(LookupNo(), c.lookup);
    }
    combo->OnValidateSearch.Clear();
}

TEST_F(LookupTest, FilteredSearchHidesRejectedRecordsButStillShowsAStoredOne) {
    // The handler reads Capacity through FilterFieldValue and accepts only venues with 500 seats
    // or more.
    combo->SetOnFilteredSearch([this](TCustomDBIncLookupCombo* sender, bool& accept) {
        EXPECT_EQ(sender, combo);
        accept = sender->FilterFieldValue("Capacity").toInt() >= 500;
    });
    combo->SetFilteredSearch(true);
    const struct {
        const char* text;
        bool found;
    } searches[] = {{"ba", true}, {"bayo", false}, {"o'", false}, {"zen", true}};
    for (const auto& s : searches) {
        SCOPED_TRACE(s.text);
        combo->Search(QString::fromLatin1(s.text), true);
        EXPECT_EQ(combo->MatchValid(), s.found);
    }
    // Only the venues with 500 seats or more are left in the lookup table.
    int count = 0;
    // With the filter on, even walking the lookup table directly visits only the 4 accepted
    // venues.
    for (venues->First(); !venues->Eof(); venues->Next())
        ++count;
    EXPECT_EQ(count, 4);
    // Jazz is at O'Malley's Pub (80 seats): shown, but not a valid match.
    GoToEvent(2);
    EXPECT_EQ(combo->Text(), "O'Malley's Pub");
    EXPECT_TRUE(combo->Found());
    EXPECT_FALSE(combo->MatchValid());
    // Turning the filter off gives every venue back to the table.
    combo->SetFilteredSearch(false);
    count = 0;
    for (venues->First(); !venues->Eof(); venues->Next())
        ++count;
    EXPECT_EQ(count, kVenueCount);
}

// ---- Extended numeric search and the empty text ----------------------------------

TEST_F(LookupTest, ExtendedSearchFindsNumbersByTheirLeadingDigits) {
    struct Case {
        const char* what;
        bool extended;
        int displayWidth; // of Capacity; -1 for its default
        const char* text;
        const char* match; // empty: nothing found
    };
    // For "12", extended search tries longer numbers up to 12000. A display width of 4 stops the
    // extension at 1200, so 12000 is never reached. "13" finds nothing, and the search ends
    // without raising.
    const Case cases[] = {
        {"12 finds 12000 through 120, 1200", true, -1, "12", "12000"},
        {"8 finds 80 at once", true, -1, "8", "80"},
        {"without ExtendedSearch the nearest number is no match", false, -1, "12", ""},
        {"the extension stops at the display width", true, 4, "12", ""},
        {"a number grown out of range ends the extension quietly", true, -1, "13", ""},
    };
    combo->SetLookupDisplay("Capacity;Venue");
    // The search runs on ByCapacity, yet the check below expects the table back on its primary
    // index after every search.
    combo->SetLookupIndex("ByCapacity");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        combo->SetExtendedSearch(c.extended);
        venues->FieldByName("Capacity")->SetDisplayWidth(c.displayWidth);
        combo->Search(QString::fromLatin1(c.text), true);
        EXPECT_EQ(combo->MatchText(), QString::fromLatin1(c.match));
        EXPECT_EQ(venues->IndexName(), String());
    }
}

TEST_F(LookupTest, AnEmptyTextLeavesTheLookupOnItsFirstRecord) {
    // The default style moves the table to its first record on an empty text, but csIncSearchEdit
    // leaves it on VenueNo 5.
    venues->Locate("VenueNo", 5, {});
    combo->Search("", true);
    EXPECT_EQ(LookupNo(), 1);
    venues->Locate("VenueNo", 5, {});
    combo->SetStyle(IncBase::csIncSearchEdit);
    combo->Search("", true);
    EXPECT_EQ(LookupNo(), 5);
}

TEST_F(LookupTest, AutoSyncFollowsTheLookupTableOnlyWithTheFocus) {
    combo->SetDataSource(nullptr);
    combo->SetDataField("");
    combo->SetAutoSync(true);
    Show();
    Focus(other);
    // Moving the table while another control has the focus leaves the combo's text unchanged.
    venues->Locate("VenueNo", 7, {});
    EXPECT_NE(combo->Text(), "Zenith");
    Focus(combo);
    // With the focus in the combo, the text follows the table to VenueNo 4.
    venues->Locate("VenueNo", 4, {});
    EXPECT_EQ(combo->Text(), "Cathedral Square");
}

// Leaving an unbound combo on text that matches no venue puts the entry text
// back as any other change of the text: the search follows it, so the text
// is known for a venue's again, and OnChange sees it.
TEST_F(LookupTest, LeavingUnboundOnTextThatMatchesNothingRestoresTheEntryVenue) {
    combo->SetDataSource(nullptr);
    combo->SetDataField("");
    combo->SetStyle(IncBase::csIncSearchEdit);
    QStringList changed;
    combo->OnChange = [&](TObject*) { changed << combo->Text(); };
    Show();
    Focus(combo);
    Type("z");
    Focus(other);
    ASSERT_EQ(combo->Text(), "Zenith");
    Focus(combo);
    changed.clear();
    // "C" completes to "Cathedral Square", "Ci" and "Cix" follow as typed, and leaving puts back
    // "Zenith". Each of these four texts reaches OnChange.
    Type("Cix");
    ASSERT_EQ(combo->Text(), "Cix");
    ASSERT_FALSE(combo->Found());
    Focus(other);
    EXPECT_EQ(combo->Text(), "Zenith");
    EXPECT_TRUE(combo->Found());
    EXPECT_EQ(changed, QStringList({"Cathedral Square", "Ci", "Cix", "Zenith"}));
}

// ---- The lookup table after a search ----------------------------------------------

TEST_F(LookupTest, EverySearchGivesTheTableBackItsIndexAndAFailedOneItsPosition) {
    struct Case {
        const char* what;
        const char* indexName;
        const char* indexFields;
        const char* text;
        bool force;
        bool raise; // the validation handler raises
        int lookupAfter;
    };
    // An unforced search gives the position back even when "ba" matches. A handler that raises
    // still lets the index and the position come back, and the exception reaches the test.
    const Case cases[] = {
        {"the primary index comes back", "", "", "ba", true, false, 3},
        {"a named index comes back", "ByCapacity", "", "ba", true, false, 3},
        {"index field names come back", "", "Capacity", "zen", true, false, 7},
        {"a failed search gives the position back", "", "", "bq", true, false, 4},
        {"an unforced search always gives it back", "", "", "ba", false, false, 4},
        {"a handler that raises: index and position come back", "", "", "ba", true, true, 4},
        {"raising on a named index", "ByCapacity", "", "ba", true, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // When index fields are set, the expected index name is "", and the other way round.
        if (*c.indexFields)
            venues->SetIndexFieldNames(QString::fromLatin1(c.indexFields));
        else
            venues->SetIndexName(QString::fromLatin1(c.indexName));
        // Every case starts on VenueNo 4, so giving the position back means ending on 4.
        ASSERT_TRUE(venues->Locate("VenueNo", 4, {}));
        combo->OnValidateSearch = [&](TObject*, TDataSet*, String, bool&) {
            if (c.raise) throw std::runtime_error("handler failed");
        };
        bool raised = false;
        try {
            combo->Search(QString::fromLatin1(c.text), c.force);
        } catch (const std::runtime_error&) {
            raised = true;
        }
        EXPECT_EQ(raised, c.raise);
        EXPECT_EQ(venues->IndexName(), QString::fromLatin1(c.indexName));
        EXPECT_EQ(venues->IndexFieldNames(), QString::fromLatin1(c.indexFields));
        // Even after a throw, the table is browsing again and its controls are enabled.
        EXPECT_EQ(venues->State(), dsBrowse);
        EXPECT_FALSE(venues->ControlsDisabled());
        EXPECT_EQ(LookupNo(), c.lookupAfter);
    }
    // The primary index orders by number again.
    combo->OnValidateSearch.Clear();
    venues->SetIndexName("");
    combo->Search("ba", true);
    venues->First();
    // After a search on the primary index, the first record is VenueNo 1.
    EXPECT_EQ(LookupNo(), 1);
}

TEST_F(LookupTest, ASearchOnAnotherIndexKeepsTheTablesRange) {
    venues->SetIndexName("ByCapacity");
    // Capacities from 500 to 6000 on ByCapacity. The search must not widen this range.
    venues->SetRange({500}, {6000});
    combo->Search("bay", true);
    EXPECT_EQ(combo->MatchText(), "Bay Theatre");
    EXPECT_EQ(LookupNo(), 3);
    EXPECT_EQ(venues->IndexName(), "ByCapacity");
    // Still only the venues of 500 to 6000 seats, in order of seats.
    QStringList shown;
    for (venues->First(); !venues->Eof(); venues->Next())
        shown << venues->FieldByName("Capacity")->AsString();
    EXPECT_EQ(shown.join(","), "800,2000,5000");
}

// ---- New records ------------------------------------------------------------------

TEST_F(LookupTest, ARecordAddedThroughOnNewRecordIsFoundAndWritten) {
    combo->SetStyle(IncBase::csIncSearchEdit);
    int calls = 0;
    // The handler appends VenueNo 42 with the typed text and posts it. It runs once, when the
    // combo is left on text that matches no venue.
    combo->OnNewRecord = [&](TObject*, TDataSet* ds, String text) {
        ++calls;
        ds->Append();
        ds->FieldByName("VenueNo")->SetAsInteger(42);
        ds->FieldByName("Venue")->SetAsString(text);
        ds->Post();
    };
    Show();
    GoToEvent(4);
    Focus(combo);
    Type("Harbour 'Loft'");
    Focus(other);
    // Leaving the combo may leave the event in edit mode, so it is posted before its stored venue
    // is read.
    if (events->State() == dsEdit) events->Post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(StoredVenue(4), "42");
    GoToEvent(1);
    // Moving away and back shows the text again through the new record, quotes included.
    GoToEvent(4);
    EXPECT_EQ(combo->Text(), "Harbour 'Loft'");
}

TEST_F(LookupTest, PostingAnEmptiedTextClearsTheFieldOnlyWithCanBeBlank) {
    const struct {
        bool canBeBlank;
        const char* stored;
    } cases[] = {{false, "5"}, {true, "<null>"}};
    Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.canBeBlank);
        combo->SetCanBeBlank(c.canBeBlank);
        GoToEvent(2);
        events->Edit();
        events->FieldByName("VenueNo")->SetAsInteger(5);
        // The event's venue is set to 5 first. Then Delete empties the combo's text, and leaving
        // stores 5 again without CanBeBlank or a null with it.
        events->Post();
        Focus(combo);
        Type("{DEL}");
        Focus(other);
        if (events->State() == dsEdit) events->Post();
        EXPECT_EQ(StoredVenue(2), QString::fromLatin1(c.stored));
    }
}

// ---- Dataset helpers --------------------------------------------------------------

TEST_F(LookupTest, ScanLocateVisitsRecordsInOrderWithTheLocatesOptions) {
    struct Case {
        const char* what;
        const char* field;
        const char* value;
        TLocateOptions options;
        bool fromFirst;
        int startAt;
        // With fromFirst set, the scan starts at the first record. Otherwise it starts at the
        // current record, which is itself a candidate.
        int found; // VenueNo, or 0 for none (the table stays where it was)
    };
    // A case-insensitive partial "BAY" from the first record finds 2, while a case-sensitive "bay"
    // finds 8. "80" as a whole value finds venue 5 through its Capacity text.
    const Case cases[] = {
        {"partial, without regard to case",
         "Venue",
         "BAY",
         {loCaseInsensitive, loPartialKey},
         true,
         7,
         2},
        {"partial with case", "Venue", "bay", {loPartialKey}, true, 7, 8},
        {"whole values only without loPartialKey", "Venue", "Bay", {loCaseInsensitive}, true, 7, 0},
        {"a whole value", "Venue", "zenith", {loCaseInsensitive}, true, 1, 7},
        {"from the current record, which counts",
         "Venue",
         "bay",
         {loCaseInsensitive, loPartialKey},
         false,
         3,
         3},
        {"from the current record onwards",
         "Venue",
         "bay",
         {loCaseInsensitive, loPartialKey},
         false,
         4,
         8},
        {"numbers compare as their text", "Capacity", "80", {}, true, 1, 5},
        {"quotes and percent signs are characters", "Venue", "100%", {loPartialKey}, true, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(venues->Locate("VenueNo", c.startAt, {}));
        const bool found = ScanLocate(venues, QString::fromLatin1(c.field),
                                      QString::fromLatin1(c.value), c.options, c.fromFirst);
        EXPECT_EQ(found, c.found != 0);
        EXPECT_EQ(LookupNo(), c.found ? c.found : c.startAt);
        // Whether or not the scan finds a record, the table's controls are enabled again
        // afterwards.
        EXPECT_FALSE(venues->ControlsDisabled());
    }
}

TEST_F(LookupTest, FieldLeadsIndexAcceptsTheFirstIndexFieldOnly) {
    struct Case {
        const char* index;
        const char* field;
        bool leads;
    };
    // The field name matches case-insensitively, since "venue" leads ByVenue. Only the index's
    // first field counts.
    const Case cases[] = {
        {"", "VenueNo", true},
        {"", "Venue", false},
        {"ByVenue", "venue", true},
        {"ByVenue", "VenueNo", false},
        {"ByCapacity", "Capacity", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.index) + " " + c.field);
        venues->SetIndexName(QString::fromLatin1(c.index));
        EXPECT_EQ(FieldLeadsIndex(venues, QString::fromLatin1(c.field)), c.leads);
    }
    // A query source never reports a leading field.
    EXPECT_FALSE(FieldLeadsIndex(venueQuery, "VenueNo"));
}

// The engine skips rows that cannot match before they are read; the record
// found must be the one a comparison of every row in order finds, also for
// texts with characters outside printable ASCII.
TEST_F(LookupTest, ScanLocateFindsWhatComparingEveryRowFinds) {
    const char16_t* tricky[] = {
        u"\uFF22ay Lodge",  u"B\u0001ay Club", u"B\u00E4y Inn", u"bay\tHouse", u"BAY",
        u"\u212Aelvin Hall"};
    int no = -10; // before every other venue in the primary index
    for (const char16_t* name : tricky) {
        venues->Append();
        // The six new numbers run from -10 to -5, so none is 0, and 0 can stand for no match
        // below.
        venues->FieldByName("VenueNo")->SetAsInteger(no++);
        venues->FieldByName("Venue")->SetAsString(QString::fromUtf16(name));
        venues->Post();
    }
    const TLocateOptions optionSets[] = {
        {loCaseInsensitive, loPartialKey}, {loPartialKey}, {loCaseInsensitive}, {}};
    const char* values[] = {"bay",         "BAY", "Bay ",   "b", "bay\tH",
                            "Bay Theatre", "kel", "KELVIN", "zz"};
    for (const TLocateOptions& options : optionSets)
        for (const char* v : values) {
            const String value = QString::fromLatin1(v);
            SCOPED_TRACE(v);
            int expected = 0;
            // The reference walks every row in order. It cuts the row to the value's length for
            // partial keys, compares with or without regard to case, and stops at the first equal
            // row.
            for (venues->First(); !venues->Eof() && !expected; venues->Next()) {
                String s = venues->FieldByName("Venue")->AsString();
                if (options.Contains(loPartialKey)) s = s.left(value.size());
                const int c = options.Contains(loCaseInsensitive) ? AnsiCompareText(value, s)
                                                                  : AnsiCompareStr(value, s);
                if (c == 0) expected = venues->FieldByName("VenueNo")->AsInteger();
            }
            // The scan starts from the first record, as the reference did.
            venues->First();
            const bool found = ScanLocate(venues, "Venue", value, options, true);
            EXPECT_EQ(found, expected != 0);
            if (found) {
                EXPECT_EQ(LookupNo(), expected);
            }
        }
}

// The scan decides printable ASCII without the collator; both must agree.
TEST(LocateTextTest, PrintableAsciiComparesAsTheLocaleDoes) {
    // All 95 × 95 = 9025 pairs of printable ASCII characters are checked, with SameLocateText's
    // true argument set against AnsiCompareText.
    for (ushort a = 0x20; a <= 0x7E; ++a)
        for (ushort b = 0x20; b <= 0x7E; ++b) {
            const String x(QChar{a}), y(QChar{b});
            ASSERT_EQ(SameLocateText(x, y, true), AnsiCompareText(x, y) == 0)
                << char(a) << " " << char(b);
        }
}

} // namespace
