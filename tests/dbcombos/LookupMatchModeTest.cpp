// The lookup combo's contains and word-start modes over a real table: the
// typed text stays, the lookup table shows only the matching venues, and
// Enter, the arrows or leaving the combo choose the venue that is stored.
#include "LookupTestSupport.h"

namespace {

struct MatchCase {
    const char* what;
    TMatchMode mode;
    bool ignoreAccents;
    const char* keys;   // typed into the combo before the choice
    const char* text;   // the edit while the search is on
    int first;          // VenueNo of the first match; 0: none
    const char* choose; // keys that choose
    const char* chosen; // the combo's text afterwards
    const char* stored; // the event's VenueNo afterwards
};

TEST_F(LookupTest, ContainsAndWordStartListTheMatchingVenuesAndChooseOne) {
    const MatchCase cases[] = {
        {"contains finds inside words", mmContains, false, "the", "the", 3, "{ENTER}",
         "Bay Theatre", "3"},
        {"down moves to the next match", mmContains, false, "the", "the", 3, "{DOWN}{ENTER}",
         "Cathedral Square", "4"},
        {"word start skips the middle of words", mmWordStart, false, "the", "the", 3,
         "{DOWN}{ENTER}", "Bay Theatre", "3"},
        {"two characters", mmContains, false, "ar", "ar", 2, "{DOWN}{DOWN}{ENTER}", "bayou Barn",
         "8"},
        {"wildcard characters are plain text", mmContains, false, "% c", "% c", 6, "{ENTER}",
         "100% Club", "6"},
        {"a quote is plain text", mmWordStart, false, "malley's", "malley's", 5, "{ENTER}",
         "O'Malley's Pub", "5"},
        {"a key that leaves nothing is dropped", mmContains, false, "zenx", "zen", 7, "{ENTER}",
         "Zenith", "7"},
        {"leaving takes the selected match", mmContains, true, "square", "square", 4, "{TAB}",
         "Cathedral Square", "4"},
    };
    Show();
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        combo->SetMatchMode(c.mode);
        combo->SetIgnoreAccents(c.ignoreAccents);
        GoToEvent(1);
        Focus(combo);
        Type(QString::fromUtf8(c.keys));
        EXPECT_EQ(combo->Text(), QString::fromUtf8(c.text));
        EXPECT_TRUE(combo->Filtering());
        EXPECT_TRUE(venues->TextFiltered());
        EXPECT_EQ(LookupNo(), c.first);
        EXPECT_TRUE(combo->DroppedDown());
        Type(QString::fromUtf8(c.choose));
        EXPECT_EQ(combo->Text(), QString::fromUtf8(c.chosen));
        EXPECT_FALSE(combo->Filtering());
        EXPECT_FALSE(venues->TextFiltered());
        Focus(other);
        if (events->State() == dsEdit) events->Post();
        EXPECT_EQ(StoredVenue(1), QString::fromUtf8(c.stored));
        EXPECT_EQ(venues->RecordCount(), kVenueCount); // every venue is back
    }
}

TEST_F(LookupTest, EscapeEndsASearchAndKeepsTheStoredVenue) {
    combo->SetMatchMode(mmContains);
    Show();
    GoToEvent(2); // Jazz at O'Malley's Pub
    Focus(combo);
    Type("arena");
    ASSERT_TRUE(venues->TextFiltered());
    Type("{ESC}{ESC}");
    EXPECT_EQ(combo->Text(), "O'Malley's Pub");
    EXPECT_FALSE(venues->TextFiltered());
    Focus(other);
    if (events->State() == dsEdit) events->Post();
    EXPECT_EQ(StoredVenue(2), "5");
}

} // namespace
