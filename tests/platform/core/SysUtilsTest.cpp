/*
 * Checks the conversion, formatting, comparison, path and exception helpers by calling each one
 * directly and comparing its result, or the type and message of what it throws, with fixed
 * expectations. A refused conversion must raise EConvertError, and its Message must quote the
 * input in single quotes. The tests share no state.
 */
#include "SysUtils.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// One StrToInt input. value is read only when ok is true; otherwise the call must throw.
struct IntCase {
    const char* text;
    bool ok;
    int value;
};

TEST(SysUtils, StrToIntAcceptsClassicSyntaxAndRejectsTheRest) {
    // Accepted: an optional sign, leading blanks, $ or 0x hexadecimal ($FF is 255) and the full
    // 32-bit range. Refused: trailing blanks, fractions, a bare sign or prefix, and anything past
    // the range. The minimum is spelled -2147483647 - 1 because 2147483648 alone is not an int
    // literal.
    const IntCase cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-17", true, -17},
        {"+5", true, 5},
        {"  12", true, 12},
        {"$FF", true, 255},
        {"0x10", true, 16},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"", false, 0},
        {"12 ", false, 0},
        {"1.5", false, 0},
        {"abc", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"99999999999999999999999", false, 0},
    };
    for (const IntCase& c : cases) {
        const String text = QString::fromLatin1(c.text);
        SCOPED_TRACE(c.text);
        if (c.ok) {
            EXPECT_EQ(StrToInt(text), c.value);
        } else {
            try {
                StrToInt(text);
                ADD_FAILURE() << "no error for " << c.text;
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(),
                          QStringLiteral("'%1' is not a valid integer value").arg(text));
            }
        }
    }
}

TEST(SysUtils, StrToFloatAndItsMessage) {
    EXPECT_DOUBLE_EQ(StrToFloat("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(StrToFloat(" -1e3 "), -1000);
    try {
        StrToFloat("1,5x");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'1,5x' is not a valid floating point value"));
    }
    EXPECT_THROW(StrToFloat("inf"), EConvertError);
}

TEST(SysUtils, FormatDirectives) {
    // %.Nd pads an integer with zeros to N digits, so 7 becomes 07 and 96 becomes 0096. A negative
    // number keeps its sign before the zeros.
    EXPECT_EQ(Format("%.2d/%.4d", {7, 96}), "07/0096");
    EXPECT_EQ(Format("%s has %d items", {"list", 3}), "list has 3 items");
    EXPECT_EQ(Format("%5s|%-5s|", {"ab", "cd"}), "   ab|cd   |");
    EXPECT_EQ(Format("%x %%", {255}), "FF %");
    EXPECT_EQ(Format("%.2f", {1.0 / 3}), "0.33");
    EXPECT_EQ(Format("%.2d", {-3}), "-03");
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
    EXPECT_THROW(Format("%d %d", {1}), EConvertError);
    EXPECT_THROW(Format("%q", {1}), EConvertError);
}

TEST(SysUtils, ComparisonAndCase) {
    EXPECT_EQ(AnsiCompareText("apple", "APPLE"), 0);
    // Case is ignored here. By raw code order 'B' comes before 'a', so a negative result shows
    // that case is folded.
    EXPECT_LT(AnsiCompareText("apple", "Banana"), 0);
    EXPECT_GT(AnsiCompareText("cherry", "Banana"), 0);
    EXPECT_NE(AnsiCompareStr("apple", "APPLE"), 0);
    EXPECT_EQ(AnsiCompareStr("same", "same"), 0);
    EXPECT_TRUE(SameText("GridParent", "gridparent"));
    EXPECT_EQ(UpperCase("abcÄ"), QStringLiteral("ABCÄ")); // ASCII only
    EXPECT_EQ(AnsiUpperCase("abcä"), QStringLiteral("ABCÄ"));
    EXPECT_EQ(Trim("  \t x y \n"), "x y");
}

// The path keeps its trailing separator, whether / or backslash, so appending a name gives a
// sibling path. A bare name has an empty path.
TEST(SysUtils, ExtractFilePathKeepsTheSeparator) {
    EXPECT_EQ(ExtractFilePath("/opt/cellaris/cellaris"), "/opt/cellaris/");
    EXPECT_EQ(ExtractFilePath("cellaris"), "");
    EXPECT_EQ(ExtractFilePath("C:\\Apps\\demo.exe"), "C:\\Apps\\");
    EXPECT_EQ(ExtractFilePath("/opt/cellaris/cellaris") + "Data", "/opt/cellaris/Data");
    EXPECT_EQ(ExtractFileName("/opt/cellaris/cellaris"), "cellaris");
}

TEST(SysUtils, EngineErrorKeepsItsCodes) {
    try {
        throw EDBEngineError("Key violation", {9729, 19});
    } catch (const EDatabaseError& e) {
        // The reference cast throws std::bad_cast if the caught object is not an EDBEngineError.
        // ClassName reports the most derived class even through the base.
        const auto& engine = dynamic_cast<const EDBEngineError&>(e);
        EXPECT_EQ(engine.ErrorCount(), 2);
        EXPECT_EQ(engine.ErrorCode(0), 9729);
        EXPECT_STREQ(e.ClassName(), "EDBEngineError");
    }
    EXPECT_THROW(Abort(), EAbort);
}

} // namespace
