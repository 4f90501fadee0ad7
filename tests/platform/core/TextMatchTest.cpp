#include "TextMatch.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase {
    const char* text;
    const char* pattern;
    TTextMatch how;
    bool ignoreAccents;
    int start; // -1: no match
    int length;
};

constexpr auto P = TTextMatch::Prefix;
constexpr auto C = TTextMatch::Contains;
constexpr auto W = TTextMatch::WordStart;

TEST(TextMatch, FindsTypedTextByRuleAndFolding) {
    const MatchCase cases[] = {
        // ASCII letters ignore case in every rule; nothing else does without the option.
        {"Grand Opera House", "gra", P, false, 0, 3},
        {"Grand Opera House", "opera", P, false, -1, 0},
        {"Grand Opera House", "opera", C, false, 6, 5},
        {"Grand Opera House", "pera", C, false, 7, 4},
        {"Grand Opera House", "pera", W, false, -1, 0},
        {"Grand Opera House", "hou", W, false, 12, 3},
        {"Café", "cafe", C, false, -1, 0},
        {"CAFÉ", "café", C, false, -1, 0},
        // Accents and case ignored: decomposition and upper-case mapping.
        {"Café", "cafe", C, true, 0, 4},
        {"CAFÉ", "café", P, true, 0, 4},
        {"crème brûlée", "BRULEE", W, true, 6, 6},
        {"Élan", "e", P, true, 0, 1},
        {"è", "É", C, true, 0, 1},
        // ß is SS: a match that covers part of it takes the whole letter.
        {"Straße", "strasse", P, true, 0, 6},
        {"Straße", "stras", P, true, 0, 5},
        {"STRASSE", "straße", C, true, 0, 7},
        {"Straße", "strasse", P, false, -1, 0},
        // Turkish dotted and dotless i both match i.
        {"İstanbul", "ist", P, true, 0, 3},
        {"Diyarbakır", "bakir", C, true, 5, 5},
        {"ISPARTA", "ısp", P, true, 0, 3},
        // Word starts after punctuation and digits count; inside a word they do not.
        {"Smith-Jones", "jon", W, false, 6, 3},
        {"12 Main St", "main", W, false, 3, 4},
        {"Mainz", "ainz", W, false, -1, 0},
        {"Anna Annabel", "annab", W, false, 5, 5},
        // Empty texts and patterns.
        {"", "a", C, true, -1, 0},
        {"", "", C, true, 0, 0},
        {"Text", "", W, false, 0, 0},
        {"ab", "abc", P, false, -1, 0},
        // A character outside the basic plane stays whole.
        {"x\U0001D400y", "\U0001D400Y", C, true, 1, 3},
    };
    for (const MatchCase& c : cases) {
        const String text = String::fromUtf8(c.text), pattern = String::fromUtf8(c.pattern);
        SCOPED_TRACE((text + " / " + pattern + (c.ignoreAccents ? " (folded)" : "")).toStdString());
        const TTextSpan span = FindTextMatch(text, pattern, c.how, c.ignoreAccents);
        EXPECT_EQ(span.Start, c.start);
        if (c.start >= 0) {
            EXPECT_EQ(span.Length, c.length);
        }
    }
}

TEST(TextMatch, FoldedKeysKeepPositionsWithoutTheOptionAndMapBackWithIt) {
    const TFoldedText plain = FoldText(String::fromUtf8("aÉß"), false);
    EXPECT_EQ(plain.Folded, String::fromUtf8("AÉß"));
    EXPECT_EQ(plain.Origin, (std::vector<int>{0, 1, 2}));

    const TFoldedText folded = FoldText(String::fromUtf8("aÉß!"), true);
    EXPECT_EQ(folded.Folded, String("AESS!"));
    EXPECT_EQ(folded.Origin, (std::vector<int>{0, 1, 2, 2, 3}));
}

} // namespace
