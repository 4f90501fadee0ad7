#pragma once
/// @file
/// Matching typed text against display texts: at the start, anywhere, or at
/// the start of a word, either comparing ASCII letters without regard to case
/// (everything else exactly), or ignoring case and accents altogether by
/// Unicode case mapping and canonical decomposition ("strasse" matches
/// "Straße", "e" matches "É", the Turkish dotted and dotless i match "i").

#include "SysUtils.h"

#include <vector>

/// Where typed text must occur in a display text.
enum class TTextMatch { Prefix, Contains, WordStart };

/// A text in the form it is compared in, with the index in the original text
/// of the character each compared character comes from.
struct TFoldedText {
    String Folded;
    std::vector<int> Origin;
    int OriginalLength = 0;
};

/// `text` in its compared form. Without `ignoreAccents` only ASCII a to z
/// become upper case, so the form has the text's length; with it, every
/// character is decomposed, stripped of its combining marks and mapped to
/// upper case (ß becomes "SS").
TFoldedText FoldText(const String& text, bool ignoreAccents);
/// The compared form alone, for keys and indexes.
String FoldedKey(const String& text, bool ignoreAccents);

/// A match in the original text: its first character and how many follow.
struct TTextSpan {
    int Start = -1;
    int Length = 0;
    bool Found() const { return Start >= 0; }
};

/// Where `pattern` (already folded the same way) first matches `text` under
/// `how`; an empty pattern matches at the start with length 0.
TTextSpan FindTextMatch(const TFoldedText& text, const String& foldedPattern, TTextMatch how);
/// The same for texts not yet folded.
TTextSpan FindTextMatch(const String& text, const String& pattern, TTextMatch how,
                        bool ignoreAccents);
