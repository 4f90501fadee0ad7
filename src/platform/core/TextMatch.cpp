// Folding texts for matching, and finding typed text in a folded text.
#include "TextMatch.h"

#include <QHash>

namespace {

bool IsMark(QChar c) {
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// One character (a code point, a surrogate pair included) in its compared
// form: decomposed, upper case (which may lengthen it, as ß to SS) and
// decomposed again, since an upper-case form may carry a mark of its own.
String FoldCharacter(const String& character) {
    String mapped = character.normalized(QString::NormalizationForm_D)
                        .toUpper()
                        .normalized(QString::NormalizationForm_D);
    String result;
    result.reserve(mapped.size());
    for (QChar c : mapped)
        if (!IsMark(c)) result += c;
    return result;
}

// FoldCharacter of the character of `width` units at `at`, worked out once
// per thread: texts repeat the few characters they use.
String FoldedCharacter(const String& text, int at, int width) {
    thread_local QHash<char32_t, String> folded;
    const char32_t code = width == 2 ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1))
                                     : char32_t(text.at(at).unicode());
    auto it = folded.constFind(code);
    if (it == folded.cend()) it = folded.insert(code, FoldCharacter(text.mid(at, width)));
    return *it;
}

ushort AsciiUpper(ushort c) {
    return c >= 'a' && c <= 'z' ? ushort(c - 32) : c;
}

bool IsWordCharacter(const String& text, int index) {
    const QChar c = text.at(index);
    if (c.isLowSurrogate() && index > 0 && text.at(index - 1).isHighSurrogate())
        return QChar::isLetterOrNumber(QChar::surrogateToUcs4(text.at(index - 1), c));
    return c.isLetterOrNumber() || IsMark(c);
}

} // namespace

TFoldedText FoldText(const String& text, bool ignoreAccents) {
    TFoldedText result;
    result.OriginalLength = int(text.size());
    result.Folded.reserve(text.size());
    result.Origin.reserve(size_t(text.size()));
    if (!ignoreAccents) {
        for (int i = 0; i < text.size(); ++i) {
            result.Folded += QChar(AsciiUpper(text.at(i).unicode()));
            result.Origin.push_back(i);
        }
        return result;
    }
    for (int i = 0; i < text.size();) {
        const int width =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        if (text.at(i).unicode() < 0x80) {
            result.Folded += QChar(AsciiUpper(text.at(i).unicode()));
            result.Origin.push_back(i++);
            continue;
        }
        const String folded = FoldedCharacter(text, i, width);
        result.Folded += folded;
        result.Origin.insert(result.Origin.end(), size_t(folded.size()), i);
        i += width;
    }
    return result;
}

String FoldedKey(const String& text, bool ignoreAccents) {
    return FoldText(text, ignoreAccents).Folded;
}

namespace {

// The original span of folded characters [from, to): from the first one's
// character to the end of the last one's character (all of ß when its "SS"
// is matched only in part).
TTextSpan OriginalSpan(const TFoldedText& text, int from, int to) {
    TTextSpan span;
    span.Start = from < int(text.Origin.size()) ? text.Origin[size_t(from)] : text.OriginalLength;
    if (to <= from) return span;
    int end = text.OriginalLength;
    for (size_t i = size_t(to); i < text.Origin.size(); ++i)
        if (text.Origin[i] != text.Origin[size_t(to - 1)]) {
            end = text.Origin[i];
            break;
        }
    span.Length = end - span.Start;
    return span;
}

// A folded position where an original character begins.
bool BeginsCharacter(const TFoldedText& text, int at) {
    return at == 0 || text.Origin[size_t(at)] != text.Origin[size_t(at - 1)];
}

} // namespace

TTextSpan FindTextMatch(const TFoldedText& text, const String& foldedPattern, TTextMatch how) {
    if (foldedPattern.isEmpty()) return {0, 0};
    const String& folded = text.Folded;
    switch (how) {
    case TTextMatch::Prefix:
        if (!folded.startsWith(foldedPattern)) return {};
        return OriginalSpan(text, 0, int(foldedPattern.size()));
    case TTextMatch::Contains: {
        const int at = int(folded.indexOf(foldedPattern));
        if (at < 0) return {};
        return OriginalSpan(text, at, at + int(foldedPattern.size()));
    }
    case TTextMatch::WordStart:
        for (int at = int(folded.indexOf(foldedPattern)); at >= 0;
             at = int(folded.indexOf(foldedPattern, at + 1))) {
            if (!BeginsCharacter(text, at)) continue;
            // Folding keeps letters and digits what they are, so the folded
            // character before the match tells whether a word starts here.
            if (at == 0 || !IsWordCharacter(folded, at - 1))
                return OriginalSpan(text, at, at + int(foldedPattern.size()));
        }
        return {};
    }
    return {};
}

TTextSpan FindTextMatch(const String& text, const String& pattern, TTextMatch how,
                        bool ignoreAccents) {
    return FindTextMatch(FoldText(text, ignoreAccents), FoldedKey(pattern, ignoreAccents), how);
}
