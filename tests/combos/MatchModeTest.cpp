// The list combo's contains and word-start modes: typing lists the matching
// items in the drop-down with the text kept as typed, the arrows move among
// them, and Enter, a click or leaving the combo chooses.
#include "ComboTestSupport.h"

#include <QListView>

namespace {

// Item positions matter to the tests below: "Opera Bar" is index 6 and "operation room" index 7,
// the empty item sits at index 5, and the choice tests pair each item with the value of its index
// plus one.
const QStringList kPlaces = {"Café Central",    "Grand Opera House", "Straße der Pariser Kommune",
                             "İstanbul Limanı", "Diyarbakır",        "",
                             "Opera Bar",       "operation room",    "STRASSE 12"};

// Each test starts from the base fixture's combo with the nine places loaded; the table-driven
// tests rerun TearDown and SetUp for every case, so no filter, focus or drop-down state carries
// from one case to the next.
class MatchModeTest : public ComboFormTest {
protected:
    void SetUp() override {
        ComboFormTest::SetUp();
        combo->Items()->SetStrings(kPlaces);
    }
    // Mode, accent handling and style are set before the combo is shown and focused, so the first
    // typed key already filters under them; csIncSearch is the default style.
    void Start(TMatchMode mode, bool ignoreAccents, TComboStyle style = csIncSearch) {
        combo->SetMatchMode(mode);
        combo->SetIgnoreAccents(ignoreAccents);
        combo->SetStyle(style);
        ShowAndFocus();
    }
    QStringList Listed() const {
        // MatchList is null when no match list exists, and that gives an empty list.
        TDropDownList* list = combo->MatchList();
        return list ? list->ListBoxStrings()->Strings() : QStringList();
    }
    // The listed items with each match in brackets: "Grand [Opera] House".
    QStringList Marked() const {
        QStringList marked;
        TDropDownList* list = combo->MatchList();
        for (int row = 0; list && row < list->Count(); ++row) {
            const TTextSpan span = list->ItemEmphasis()(row);
            String text = list->Items()->Get(row);
            // The closing bracket goes in first so Start still points at the match: for "Grand
            // Opera House" with Start 6 and Length 5, ']' lands at 11 and then '[' at 6. Rows with
            // no match are added unmarked.
            if (span.Found()) text.insert(span.Start + span.Length, ']').insert(span.Start, '[');
            marked << text;
        }
        return marked;
    }
};

struct ListCase {
    const char* what;
    TMatchMode mode;
    bool ignoreAccents;
    const char* keys;
    QStringList marked; // the drop-down's rows, the match in brackets
};

TEST_F(MatchModeTest, TypingListsTheMatchesWithTheMatchMarked) {
    const ListCase cases[] = {
        {"contains finds the text inside, ASCII case ignored",
         mmContains,
         false,
         "opera",
         {"Grand [Opera] House", "[Opera] Bar", "[opera]tion room"}},
        {"word start skips the middle of words", mmWordStart, false, "room", {"operation [room]"}},
        {"word start takes the first word too",
         mmWordStart,
         false,
         "oper",
         {"Grand [Oper]a House", "[Oper]a Bar", "[oper]ation room"}},
        {"accents count without the option", mmContains, false, "cafe", {}},
        {"accents and case ignored with it", mmContains, true, "CAFE", {"[Café] Central"}},
        {"sharp s is ss, and the whole letter is marked",
         mmContains,
         true,
         "strasse",
         {"[Straße] der Pariser Kommune", "[STRASSE] 12"}},
        {"dotted and dotless i are i", mmWordStart, true, "istanbul lim", {"[İstanbul Lim]anı"}},
        {"dotless i inside a word", mmContains, true, "bakir", {"Diyar[bakır]"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        // Rebuilds the fixture so each case starts from a fresh combo with the same items.
        SetUp();
        // Every listing case uses csIncSearchEdit, whatever its match mode.
        Start(c.mode, c.ignoreAccents, csIncSearchEdit);
        Type(QString::fromUtf8(c.keys));
        EXPECT_EQ(combo->Text(), QString::fromUtf8(c.keys)); // nothing completes
        EXPECT_EQ(Marked(), c.marked);
        // The drop-down is open exactly when at least one item matched, so the "cafe" case without
        // accent folding must leave it closed.
        EXPECT_EQ(combo->DroppedDown(), !c.marked.isEmpty());
    }
}

struct ChoiceCase {
    const char* what;
    TComboStyle style;
    const char* keys;
    const char* text;  // after the keys and leaving the combo
    const char* value; // with Values 1..9
};

TEST_F(MatchModeTest, EnterClickOrLeavingChooses) {
    const ChoiceCase cases[] = {
        {"enter takes the first match", csIncSearch, "opera{ENTER}", "Grand Opera House", "2"},
        {"down then enter takes the second", csIncSearch, "opera{DOWN}{ENTER}", "Opera Bar", "7"},
        {"the arrows stop at the last match", csIncSearch, "opera{DOWN}{DOWN}{DOWN}{ENTER}",
         "operation room", "8"},
        {"leaving in csIncSearch takes the selected match", csIncSearch, "opera{DOWN}{TAB}",
         "Opera Bar", "7"},
        {"a key that leaves nothing to choose is dropped", csIncSearch, "operx{ENTER}",
         "Grand Opera House", "2"},
        {"backspace widens the search again", csIncSearch, "roomy{BS}{BS}{BS}{ENTER}",
         "Café Central", "1"},
        {"backspace never empties a combo that may not be blank", csIncSearch,
         "bar{BS}{BS}{BS}{ENTER}", "İstanbul Limanı", "4"},
        {"csIncSearchEdit free text without a handler is undone", csIncSearchEdit, "operx{TAB}", "",
         ""},
        {"csIncSearchEdit still chooses with enter", csIncSearchEdit, "room{ENTER}",
         "operation room", "8"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Values parallel the items, so the expected value is the chosen item's index plus one:
        // "Opera Bar" at index 6 gives "7".
        combo->Values()->SetStrings({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
        combo->SetUseValues(true);
        Start(mmContains, false, c.style);
        Type(QString::fromUtf8(c.keys));
        // Cases whose keys do not already leave the combo leave it by a Tab here, so every case
        // also checks what leaving does.
        if (combo->Focused()) Type("{TAB}");
        EXPECT_TRUE(other->Focused());
        EXPECT_EQ(combo->Text(), QString::fromUtf8(c.text));
        EXPECT_EQ(combo->Value(), QString::fromUtf8(c.value));
        EXPECT_FALSE(combo->DroppedDown());
        EXPECT_FALSE(combo->Filtering());
    }
}

TEST_F(MatchModeTest, AClickOnAMatchChoosesItAndKeepsTheFocus) {
    Start(mmWordStart, true);
    Type("o");
    ASSERT_TRUE(combo->DroppedDown());
    QListView* view = combo->MatchList()->ListView();
    QTRY_VERIFY(view->isVisible());
    // Word start with accents ignored: "o" matches the three items that have a word starting with
    // o, in item order.
    ASSERT_EQ(Listed(), (QStringList{"Grand Opera House", "Opera Bar", "operation room"}));
    // Counted from here so only the click's change is measured.
    changes = 0;
    // Row 2 of the match list is "operation room", item 7; the click goes 10 pixels into that row
    // at its vertical middle.
    const TRect r = combo->MatchList()->ItemRect(2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(r.Left + 10, (r.Top + r.Bottom) / 2));
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), "operation room");
    EXPECT_EQ(combo->ItemIndex(), 7);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(QApplication::focusWidget(), Edit());
    // The button opens the full list again, on the chosen item.
    QTest::mouseClick(Edit(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(combo->Width() - 8, combo->Height() / 2));
    // The click 8 pixels in from the right edge at mid-height must open the full list, not the
    // match list, positioned on item 7.
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_EQ(combo->GetDropDownControl(), combo->DropDownList());
    EXPECT_EQ(combo->DropDownList()->ItemIndex(), 7);
}

TEST_F(MatchModeTest, EscapeGivesBackTheEntryItem) {
    // Item 6, "Opera Bar", is current on entry; typing "house" filters away from it, and the two
    // Escs must bring it back and end filtering.
    combo->SetItemIndex(6);
    Start(mmContains, false);
    Type("house");
    EXPECT_TRUE(combo->DroppedDown());
    Type("{ESC}{ESC}");
    EXPECT_EQ(combo->Text(), "Opera Bar");
    EXPECT_FALSE(combo->Filtering());
    EXPECT_FALSE(combo->DroppedDown());
}

} // namespace
