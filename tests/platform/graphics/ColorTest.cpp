// Colour and cursor identifiers and numbers, both ways, and system colours
// resolved through the active palette.
#include "Graphics.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

// One conversion case: the input text, the number StringToColor must give, and the text
// ColorToString must give back for that number.
struct ColorCase {
    const char* Text;
    int32_t Value;
    const char* Canonical; // ColorToString of Value
};

// Names match without regard to case or surrounding spaces, and numbers may be decimal or $ hex. A
// number equal to a named colour prints as that name; any other prints as $ and eight hex digits.
// Values are BGR, so clBlue is 0xFF0000. System colours set the top bit: "-2147483633" is
// 0x8000000F read as a signed 32-bit number, hence clBtnFace.
const ColorCase kColorCases[] = {
    {"clBlack", clBlack, "clBlack"},
    {"clblue", 0xFF0000, "clBlue"},
    {"  clRed ", 0x0000FF, "clRed"},
    {"clBtnFace", int32_t(0x8000000F), "clBtnFace"},
    {"clInfoBk", int32_t(0x80000018), "clInfoBk"},
    {"cl3DDkShadow", int32_t(0x80000015), "cl3DDkShadow"},
    {"clNone", 0x1FFFFFFF, "clNone"},
    {"clDefault", 0x20000000, "clDefault"},
    {"16711680", 0xFF0000, "clBlue"},
    {"$00FF0000", 0xFF0000, "clBlue"},
    {"$00123456", 0x123456, "$00123456"},
    {"$80000005", int32_t(0x80000005), "clWindow"},
    {"-2147483633", int32_t(0x8000000F), "clBtnFace"},
    {"$FFFFFFFF", -1, "$FFFFFFFF"},
};

TEST(ColorConversion, TextToValueAndBack) {
    for (const ColorCase& c : kColorCases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(int32_t(StringToColor(QString::fromLatin1(c.Text))), c.Value);
        EXPECT_EQ(ColorToString(TColor(c.Value)), QString::fromLatin1(c.Canonical));
    }
}

TEST(ColorConversion, BadTextRaisesConvertErrorNamingIt) {
    // The inputs cover empty text, a misspelt name, a name without its prefix, bad hex digits,
    // trailing junk, nine hex digits that overflow 32 bits, and a space inside a name.
    for (const char* text : {"", "clBlu", "red", "$GG", "12x", "$1FFFFFFFF", "cl Red"}) {
        SCOPED_TRACE(text);
        try {
            StringToColor(QString::fromLatin1(text));
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1Char('\'') + QString::fromLatin1(text) +
                                             QLatin1Char('\'')))
                << e.what();
        }
    }
}

TEST(ColorConversion, ListHas42IdentifiersInClassicOrder) {
    QStringList names;
    GetColorValues([&](const String& s) { names << s; });
    // The list holds 16 basic colours at 0 to 15, 25 system colours at 16 to 40 and clNone at 41;
    // clInfoBk at 40 is 0x80000000 + 24.
    ASSERT_EQ(names.size(), 42);
    EXPECT_EQ(names.first(), "clBlack");
    EXPECT_EQ(names[15], "clWhite");
    EXPECT_EQ(names[16], "clScrollBar");
    EXPECT_EQ(names[40], "clInfoBk");
    EXPECT_EQ(names.last(), "clNone");
    // removeDuplicates returns how many entries it dropped, so 0 means every name is unique.
    EXPECT_EQ(names.removeDuplicates(), 0);
    // The system colours are $80000000 + 0..24 in list order.
    for (int i = 16; i <= 40; ++i)
        EXPECT_EQ(uint32_t(StringToColor(names[i])), 0x80000000u + uint32_t(i - 16))
            << names[i].toStdString();
    for (const String& n : names)
        EXPECT_EQ(ColorToString(StringToColor(n)), n);
}

// System colours are resolved through the application palette at each call, so changing the
// palette changes the RGB they give.
TEST(ColorConversion, SystemColoursFollowTheActivePalette) {
    const QPalette saved = QGuiApplication::palette();
    QPalette pal = saved;
    pal.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
    pal.setColor(QPalette::Base, QColor(0xFE, 0xDC, 0xBA));
    pal.setColor(QPalette::Highlight, QColor(0x01, 0x02, 0x03));
    pal.setColor(QPalette::Text, QColor(0x40, 0x50, 0x60));
    QGuiApplication::setPalette(pal);

    // RGB keeps red in the low byte, so the Button colour 12, 34, 56 comes back as 0x563412.
    // Non-system colours, clNone included, pass through unchanged.
    const struct {
        TColor Color;
        int32_t Rgb;
    } cases[] = {
        {clBtnFace, 0x563412},        {clWindow, 0xBADCFE}, {clHighlight, 0x030201},
        {clWindowText, 0x605040},     {clRed, 0x0000FF},    {clNone, 0x1FFFFFFF},
        {TColor(0x123456), 0x123456},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ColorToString(c.Color).toStdString());
        EXPECT_EQ(ColorToRGB(c.Color), c.Rgb);
    }
    EXPECT_EQ(ColorToQColor(clBtnFace), QColor(0x12, 0x34, 0x56));
    QGuiApplication::setPalette(saved);

    EXPECT_EQ(ColorToQColor(clBlue), QColor(0, 0, 255));
    // 0x0080FF holds FF in the red byte and 80 in the green byte, giving QColor(255, 128, 0);
    // QColorToColor reverses it below.
    EXPECT_EQ(ColorToQColor(TColor(0x0080FF)), QColor(255, 128, 0));
    EXPECT_EQ(ColorToQColor(clNone).alpha(), 0);
    EXPECT_EQ(QColorToColor(QColor(255, 128, 0)), TColor(0x0080FF));
}

struct CursorCase {
    const char* Text;
    int Value;
    const char* Canonical;
};

// Built-in cursors are 0 or negative. A value with no name prints as plain decimal, as 18 does,
// and $12 is hex for that same 18.
const CursorCase kCursorCases[] = {
    {"crDefault", 0, "crDefault"},
    {"crNone", -1, "crNone"},
    {"crArrow", -2, "crArrow"},
    {"crSize", -5, "crSize"},
    {"crhourglass", -11, "crHourGlass"},
    {"crNo", -18, "crNo"},
    {"crHelp", -20, "crHelp"},
    {"-17", -17, "crSQLWait"},
    {"18", 18, "18"},
    {"$12", 18, "18"},
};

TEST(CursorConversion, TextToValueAndBack) {
    for (const CursorCase& c : kCursorCases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(int(StringToCursor(QString::fromLatin1(c.Text))), c.Value);
        EXPECT_EQ(CursorToString(TCursor(c.Value)), QString::fromLatin1(c.Canonical));
    }
    for (const char* bad : {"", "crHand", "arrow", "1.5"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(StringToCursor(QString::fromLatin1(bad)), EConvertError);
    }
}

// Exactly these 19, in this order; crNone and crSize convert above but are not listed.
TEST(CursorConversion, ListHasTheClassic19) {
    QStringList names;
    GetCursorValues([&](const String& s) { names << s; });
    const QStringList expected = {"crDefault",  "crArrow",     "crCross",     "crIBeam",
                                  "crSizeNESW", "crSizeNS",    "crSizeNWSE",  "crSizeWE",
                                  "crUpArrow",  "crHourGlass", "crDrag",      "crNoDrop",
                                  "crHSplit",   "crVSplit",    "crMultiDrag", "crSQLWait",
                                  "crNo",       "crAppStart",  "crHelp"};
    EXPECT_EQ(names, expected);
}

TEST(Geometry, RectHelpers) {
    EXPECT_EQ(Bounds(2, 3, 10, 5), Rect(2, 3, 12, 8));
    const TRect r = Rect(0, 0, 10, 10);
    EXPECT_TRUE(PtInRect(r, Point(0, 0)));
    EXPECT_TRUE(PtInRect(r, Point(9, 9)));
    EXPECT_FALSE(PtInRect(r, Point(10, 5)));
    EXPECT_FALSE(PtInRect(r, Point(5, 10)));
    TRect x;
    EXPECT_TRUE(IntersectRect(x, r, Rect(5, 5, 20, 20)));
    EXPECT_EQ(x, Rect(5, 5, 10, 10));
    EXPECT_FALSE(IntersectRect(x, r, Rect(10, 0, 20, 10)));
    EXPECT_TRUE(IsRectEmpty(x));
    EXPECT_TRUE(UnionRect(x, r, Rect(20, 20, 30, 25)));
    EXPECT_EQ(x, Rect(0, 0, 30, 25));
    TRect g = r;
    // Rect(0, 0, 10, 10) inflated by -2 across and 1 down becomes (2, -1, 8, 11); offset by 3, it
    // becomes (5, 2, 11, 14).
    InflateRect(g, -2, 1);
    OffsetRect(g, 3, 3);
    EXPECT_EQ(g, Rect(5, 2, 11, 14));
    EXPECT_EQ(r.ToQRect(), QRect(0, 0, 10, 10));
    EXPECT_EQ(TRect::FromQRect(QRect(1, 2, 3, 4)), Rect(1, 2, 4, 6));
}

} // namespace
