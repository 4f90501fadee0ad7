// What the user sees after typing: one table of list-combo settings and
// keys typed into a focused combo, checked against the text with its
// selection and caret, Found, Value and the number of OnChange calls.
#include "ComboTestSupport.h"

#include <QApplication>
#include <QClipboard>

namespace {

// kFruit gives "b" two candidates, so a tie goes to the first item, Banana.
const QStringList kFruit = {"Apple", "Banana", "Blueberry"};
// These items differ only in case, so arrows must step between them even though a case-insensitive
// prefix matches them all.
const QStringList kCased = {"Apple", "APPLE", "Banana", "apple"};
// Duplicate texts, told apart by their values in the cases that use them.
const QStringList kEqual = {"Kiwi", "Kiwi", "Lime"};
// Here the longer item comes first and starts with the shorter one: "rock" must complete to "Rock
// & Roll", and only arrows reach "Rock".
const QStringList kRock = {"Rock & Roll", "Rock"};
// Same shape as kRock, with a one-letter tail: "car" completes to "Cart".
const QStringList kCart = {"Cart", "Car"};

// Builds zero-padded names, e.g. 20 gives "Item00" to "Item19", so "i" matches every item and
// "Item00" is the first match.
QStringList Numbered(int count) {
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QStringLiteral("Item%1").arg(i, 2, 10, QLatin1Char('0'));
    return items;
}

// One typing scenario: what is set on the combo, the keys typed, and everything expected
// afterwards. Fields after changes have defaults, so most rows stop at changes.
struct TypingCase {
    const char* what;
    QStringList items;
    TComboStyle style;
    bool canBeBlank;
    int maxLength;
    const char* keys;
    // For example "B|[anana]" is the text "Banana" with the caret after "B" and "anana" selected.
    // "[Item06]|" is all selected with the caret at the end.
    const char* shown; // text, [selection], |caret
    bool found;
    const char* value;
    int changes;
    // When not empty, UseValues is on and Value is the value at the chosen item's index. With
    // {"1","2"} and "Three" at index 2, Value is expected to be "".
    QStringList values = {}; // with UseValues when not empty
    // The page cases expect a move of six rows with the default of 7, and no move with 0.
    int maxRows = 7;
    // nullptr leaves the clipboard untouched. An empty string puts empty text on it, which the
    // "pasting nothing" rows rely on.
    const char* clipboard = nullptr;
};

class TypingTable : public ComboFormTest {};

TEST_F(TypingTable, KeysGiveTextSelectionFoundValueAndChanges) {
    // In these rows, the first DOWN or PGDN on a closed combo only opens the list. So "i" plus
    // five PGDN runs Item00, open, 06, 12, 18, 19 and counts 5 changes: the last key at Item19
    // changes nothing. The same rule gives "i{PGDN}{PGDN}{PGDN}{PGUP}" as 00, open, 06, 12, 06
    // with 4 changes. OnChange counts only real changes: in "blue" with MaxLength 3, "u" keeps
    // Blueberry and "e" is refused, so only 2 changes are counted.
    const TypingCase cases[] = {
        {"b completes to the first of a tie", kFruit, csIncSearch, false, 0, "b", "B|[anana]", true,
         "Banana", 1},
        {"l moves on to Blueberry", kFruit, csIncSearch, false, 0, "bl", "Bl|[ueberry]", true,
         "Blueberry", 2},
        {"x leading to no item is dropped", kFruit, csIncSearch, false, 0, "blx", "Bl|[ueberry]",
         true, "Blueberry", 2},
        {"the item's own case, one change per real change", kFruit, csIncSearch, false, 0, "BAN",
         "Ban|[ana]", true, "Banana", 1},
        {"free text in csIncSearchEdit", kFruit, csIncSearchEdit, false, 0, "blx", "Blx|", false,
         "", 3},
        {"backspace shortens the prefix and completes again", kFruit, csIncSearch, false, 0,
         "bl{BS}", "B|[anana]", true, "Banana", 3},
        {"backspace at the first character selects all", kFruit, csIncSearch, false, 0, "b{BS}",
         "|[Banana]", true, "Banana", 1},
        {"backspace never empties without CanBeBlank", kFruit, csIncSearch, false, 0,
         "b{BS}{BS}{BS}", "|[Banana]", true, "Banana", 1},
        {"backspace empties the selected text with CanBeBlank", kFruit, csIncSearch, true, 0,
         "b{BS}{BS}", "|", true, "", 2},
        {"delete does nothing in csIncSearch", kFruit, csIncSearch, false, 0, "b{DEL}", "B|[anana]",
         true, "Banana", 1},
        {"delete of the whole text with CanBeBlank", kFruit, csIncSearch, true, 0, "b{BS}{DEL}",
         "|", true, "", 2},
        {"delete of part of the text with CanBeBlank", kFruit, csIncSearch, true, 0, "b{DEL}",
         "B|[anana]", true, "Banana", 1},
        {"a fourth character beyond MaxLength 3", kFruit, csIncSearch, false, 3, "blue",
         "Blu|[eberry]", true, "Blueberry", 2},
        {"values: the chosen item's value",
         {"One", "Two"},
         csIncSearch,
         false,
         0,
         "t",
         "T|[wo]",
         true,
         "2",
         1,
         {"1", "2"}},
        {"values shorter than the items",
         {"One", "Two", "Three"},
         csIncSearch,
         false,
         0,
         "th",
         "Th|[ree]",
         true,
         "",
         2,
         {"1", "2"}},
        {"down opens, page down moves six", Numbered(20), csIncSearch, false, 0, "i{DOWN}{PGDN}",
         "[Item06]|", true, "Item06", 2},
        {"page down stops at the last item", Numbered(20), csIncSearch, false, 0,
         "i{PGDN}{PGDN}{PGDN}{PGDN}{PGDN}", "[Item19]|", true, "Item19", 5},
        {"page up goes back by six", Numbered(20), csIncSearch, false, 0,
         "i{PGDN}{PGDN}{PGDN}{PGUP}", "[Item06]|", true, "Item06", 4},
        {"up at the first item stays there", Numbered(20), csIncSearch, false, 0, "i{DOWN}{UP}",
         "[Item00]|", true, "Item00", 1},
        {"down and up step by one", Numbered(20), csIncSearch, false, 0, "i{DOWN}{DOWN}{DOWN}{UP}",
         "[Item01]|", true, "Item01", 4},
        {"one row with MaxRows 0: page down stays",
         Numbered(20),
         csIncSearch,
         false,
         0,
         "i{PGDN}{PGDN}",
         "[Item00]|",
         true,
         "Item00",
         1,
         {},
         0},
        {"items differing in case: down reaches the second", kCased, csIncSearch, false, 0,
         "a{DOWN}{DOWN}", "[APPLE]|", true, "APPLE", 2},
        {"items differing in case: down goes past it", kCased, csIncSearch, false, 0,
         "a{DOWN}{DOWN}{DOWN}", "[Banana]|", true, "Banana", 3},
        {"items differing in case: up comes back to the first", kCased, csIncSearch, false, 0,
         "a{DOWN}{DOWN}{UP}", "[Apple]|", true, "Apple", 3},
        {"items differing in case: page down reaches the last", kCased, csIncSearch, false, 0,
         "a{DOWN}{PGDN}", "[apple]|", true, "apple", 2},
        {"items differing in case: their own values",
         kCased,
         csIncSearch,
         false,
         0,
         "a{DOWN}{DOWN}",
         "[APPLE]|",
         true,
         "2",
         2,
         {"1", "2", "3", "4"}},
        {"equal items: down reaches the second",
         kEqual,
         csIncSearch,
         false,
         0,
         "k{DOWN}{DOWN}",
         "[Kiwi]|",
         true,
         "2",
         1,
         {"1", "2", "3"}},
        {"equal items: down goes past them",
         kEqual,
         csIncSearch,
         false,
         0,
         "k{DOWN}{DOWN}{DOWN}",
         "[Lime]|",
         true,
         "3",
         2,
         {"1", "2", "3"}},
        {"equal items: up comes back to the first",
         kEqual,
         csIncSearch,
         false,
         0,
         "k{DOWN}{DOWN}{DOWN}{UP}{UP}",
         "[Kiwi]|",
         true,
         "1",
         3,
         {"1", "2", "3"}},
        {"typed in lower case, a shorter item does not beat the first it starts", kRock,
         csIncSearch, false, 0, "rock", "Rock|[ & Roll]", true, "Rock & Roll", 1},
        {"typed in upper case, the same item", kRock, csIncSearch, false, 0, "ROCK",
         "Rock|[ & Roll]", true, "Rock & Roll", 1},
        {"down still reaches the shorter item", kRock, csIncSearch, false, 0, "rock{DOWN}{DOWN}",
         "[Rock]|", true, "Rock", 2},
        {"car in lower case completes to the first item", kCart, csIncSearch, false, 0, "car",
         "Car|[t]", true, "Cart", 1},
        {"CAR in upper case completes to the same item", kCart, csIncSearch, false, 0, "CAR",
         "Car|[t]", true, "Cart", 1},
        {"car in csIncSearchEdit completes to the same item", kCart, csIncSearchEdit, false, 0,
         "car", "Car|[t]", true, "Cart", 1},
        {"pasting an item in another case keeps it",
         kFruit,
         csIncSearchEdit,
         false,
         0,
         "{^V}",
         "apple|",
         true,
         "Apple",
         1,
         {},
         7,
         "apple"},
        {"pasting a prefix in csIncSearch gives the item",
         kFruit,
         csIncSearch,
         false,
         0,
         "{^V}",
         "[Blueberry]|",
         true,
         "Blueberry",
         1,
         {},
         7,
         "blu"},
        {"pasting no item in csIncSearch gives the best",
         kFruit,
         csIncSearch,
         false,
         0,
         "{^V}",
         "[Apple]|",
         true,
         "Apple",
         1,
         {},
         7,
         "xyz"},
        {"pasting nothing over the text puts item 0 in",
         kFruit,
         csIncSearch,
         false,
         0,
         "b{BS}{^V}",
         "[Apple]|",
         true,
         "Apple",
         2,
         {},
         7,
         ""},
        {"pasting nothing over part of the text completes again",
         kFruit,
         csIncSearch,
         false,
         0,
         "bl{^V}",
         "[Blueberry]|",
         true,
         "Blueberry",
         2,
         {},
         7,
         ""},
        {"paste is limited by MaxLength",
         kFruit,
         csIncSearchEdit,
         false,
         3,
         "{^V}",
         "xyz|",
         false,
         "",
         1,
         {},
         7,
         "xyzzy"},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture per case, so no item, value, style or focus state leaks between rows.
        TearDown();
        SetUp();
        combo->Items()->SetStrings(c.items);
        // Values are filled before UseValues is turned on, so Value already has its strings when
        // the combo starts using them.
        if (!c.values.isEmpty()) {
            combo->Values()->SetStrings(c.values);
            combo->SetUseValues(true);
        }
        combo->SetStyle(c.style);
        combo->SetCanBeBlank(c.canBeBlank);
        combo->SetMaxLength(c.maxLength);
        combo->DropDownOptions()->SetMaxRows(c.maxRows);
        // The clipboard is filled before the keys so that a "{^V}" in them pastes this text.
        if (c.clipboard) QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        ShowAndFocus();
        // The count is reset after focusing, so only the typed keys are counted.
        changes = 0;
        Type(c.keys);
        EXPECT_EQ(Shown(combo), QString::fromUtf8(c.shown));
        EXPECT_EQ(combo->Found(), c.found);
        EXPECT_EQ(combo->Value(), QString::fromUtf8(c.value));
        EXPECT_EQ(changes, c.changes);
    }
}

// A combo that cannot be modified ignores every key but Tab, and the
// clipboard too; the button still opens the drop-down.
TEST_F(TypingTable, ReadOnlyComboIgnoresKeysButOpensWithTheButton) {
    combo->Items()->SetStrings(kFruit);
    combo->SetReadOnly(true);
    ShowAndFocus();
    // The item is chosen by code after focusing and before the count is reset. The text to keep is
    // "Banana", and this choice itself is not counted.
    combo->SetItemIndex(1);
    changes = 0;
    QApplication::clipboard()->setText("Apple");
    // Each key is typed and checked on its own. Even DOWN and PGDN, which open the list on an
    // editable combo, must leave it closed here, and "{^V}" must not paste the "Apple" on the
    // clipboard.
    for (const char* keys : {"a", "{BS}", "{DEL}", "{DOWN}", "{PGDN}", "{^V}", "z"}) {
        SCOPED_TRACE(keys);
        Type(keys);
        EXPECT_EQ(combo->Text(), "Banana");
        EXPECT_FALSE(combo->DroppedDown());
    }
    EXPECT_EQ(changes, 0);
    // Eight pixels in from the right edge at mid-height, a point on the drop-down button rather
    // than in the text.
    const QPoint button(combo->Width() - 8, combo->Height() / 2);
    QTest::mouseClick(Edit(), Qt::LeftButton, Qt::NoModifier, button);
    EXPECT_TRUE(combo->DroppedDown());
    // Tab is the one key a read-only combo still acts on: it moves the focus to the other control
    // and closes the list.
    Type("{TAB}");
    EXPECT_TRUE(other->Focused());
    EXPECT_FALSE(combo->DroppedDown());
}

// The edit's context menu and the clipboard keys reach the combo as its
// messages, so its rules apply to them: a read-only combo refuses them all,
// an editable one searches the pasted text.
TEST_F(TypingTable, ContextMenuAndClipboardKeysFollowTheCombosRules) {
    const struct {
        const char* what;
        bool readOnly;
        TComboStyle style;
        // For example "{S-INS}" is typed as keys, while "edit-paste" names an entry of the edit's
        // context menu.
        const char* action; // a menu item, or keys when it starts with '{'
        const char* clipboard;
        const char* text;
        const char* value;
    } cases[] = {
        {"read-only refuses the menu's Paste", true, csIncSearchEdit, "edit-paste", "Apple",
         "Banana", "Banana"},
        {"read-only refuses the menu's Cut", true, csIncSearchEdit, "edit-cut", "", "Banana",
         "Banana"},
        {"read-only refuses the menu's Delete", true, csIncSearchEdit, "edit-delete", "", "Banana",
         "Banana"},
        {"read-only refuses Shift+Insert", true, csIncSearchEdit, "{S-INS}", "Apple", "Banana",
         "Banana"},
        {"read-only refuses Shift+Delete", true, csIncSearchEdit, "{S-DEL}", "", "Banana",
         "Banana"},
        {"read-only refuses Ctrl+Z after a change by code", true, csIncSearchEdit, "{^Z}", "",
         "Banana", "Banana"},
        {"the menu's Paste of an item in another case", false, csIncSearchEdit, "edit-paste",
         "apple", "apple", "Apple"},
        {"the menu's Paste of a prefix completes in csIncSearch", false, csIncSearch, "edit-paste",
         "blu", "Blueberry", "Blueberry"},
        {"Shift+Insert pastes in csIncSearchEdit", false, csIncSearchEdit, "{S-INS}", "Blueberry",
         "Blueberry", "Blueberry"},
        {"the menu's Delete in csIncSearch never leaves it blank", false, csIncSearch,
         "edit-delete", "", "Apple", "Apple"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        combo->Items()->SetStrings(kFruit);
        combo->SetStyle(c.style);
        ShowAndFocus();
        // Choosing item 0 and then item 1 by code leaves a change that Ctrl+Z could undo. The
        // read-only row then checks that the undo is refused.
        combo->SetItemIndex(0);
        combo->SetItemIndex(1);
        // ReadOnly is set only after the item is chosen, so the read-only rows still start from
        // "Banana".
        combo->SetReadOnly(c.readOnly);
        // With the whole text selected, paste, cut and delete act on all of it. In csIncSearch the
        // table expects Delete to leave "Apple", item 0, rather than blank text.
        combo->SelectAll();
        QApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
        // An action starting with '{' is key syntax for Type. Anything else is the name of a
        // context-menu entry.
        if (c.action[0] == '{')
            Type(QString::fromLatin1(c.action));
        else
            ChooseFromContextMenu(Edit(), c.action);
        EXPECT_EQ(combo->Text(), QString::fromLatin1(c.text));
        EXPECT_EQ(combo->Value(), QString::fromLatin1(c.value));
    }
}

} // namespace

namespace {

// Punctuation, digits and the space are plain characters: typed after a
// completion, one that leads to no item is dropped and nothing moves (none
// of them may act as an arrow, page or editing key).
TEST_F(TypingTable, EveryPrintableCharacterIsACharacterAndMovesNothing) {
    combo->Items()->SetStrings(kFruit);
    ShowAndFocus();
    // Printable ASCII from space to '~'. Letters are skipped because some of them would lead on to
    // an item.
    for (char ch = ' '; ch < 127; ++ch) {
        if (QChar(ch).isLetter()) continue; // letters may lead to an item
        SCOPED_TRACE(std::string("typed '") + ch + "'");
        // Clearing the item makes "b" complete afresh every round. The assertion stops the round
        // if that start is not reached.
        combo->SetItemIndex(-1);
        Type("b");
        ASSERT_EQ(Shown(combo), "B|[anana]");
        // keyClick sends the character itself, so '{' and '}' are not taken as the start of a key
        // name as they are in Type's strings.
        QTest::keyClick(Edit(), ch);
        EXPECT_EQ(Shown(combo), "B|[anana]");
        EXPECT_EQ(combo->Value(), "Banana");
        EXPECT_FALSE(combo->DroppedDown());
    }
}

} // namespace
