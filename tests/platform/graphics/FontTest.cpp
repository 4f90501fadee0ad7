// TFont: the Height/Size rule at two resolutions, the Qt font it makes and
// its change notification.
#include "Graphics.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// Size is -Height * 72 / ppi rounded to nearest. At 96 ppi, -11 gives 8.25, so 8, and -13 gives
// 9.75, so 10; at 120 ppi, -13 gives 7.8, so 8. A positive height gives a negative size: 20 * 72 /
// 96 = 15, so -15.
TEST(Font, HeightAndSizeAt96And120PixelsPerInch) {
    const struct {
        int Ppi;
        int Height;
        int Size;
    } fromHeight[] = {
        {96, -11, 8},  {96, -13, 10},  {96, -16, 12},  {96, 20, -15},
        {120, -13, 8}, {120, -17, 10}, {120, -20, 12}, {120, 20, -12},
    };
    for (const auto& c : fromHeight) {
        SCOPED_TRACE(testing::Message() << c.Ppi << " ppi, height " << c.Height);
        TFont f;
        // Pixels per inch are set first because both conversions depend on them.
        f.SetPixelsPerInch(c.Ppi);
        f.SetHeight(c.Height);
        EXPECT_EQ(f.Size(), c.Size);
    }
    // The reverse is -Size * ppi / 72 rounded: 8 points at 96 ppi is 10.67 pixels, so -11; 10
    // points at 120 ppi is 16.67, so -17.
    const struct {
        int Ppi;
        int Size;
        int Height;
    } fromSize[] = {{96, 8, -11},  {96, 10, -13},  {96, 12, -16},
                    {120, 8, -13}, {120, 10, -17}, {120, 12, -20}};
    for (const auto& c : fromSize) {
        SCOPED_TRACE(testing::Message() << c.Ppi << " ppi, size " << c.Size);
        TFont f;
        f.SetPixelsPerInch(c.Ppi);
        f.SetSize(c.Size);
        EXPECT_EQ(f.Height(), c.Height);
    }
}

TEST(Font, QtFontCarriesHeightStyleAndFamily) {
    TFont f;
    f.SetHeight(-20);
    f.SetStyle({fsBold, fsUnderline});
    // A height of -20 becomes a Qt pixel size of 20.
    QFont q = f.ToQFont();
    EXPECT_EQ(q.pixelSize(), 20);
    EXPECT_TRUE(q.bold());
    EXPECT_FALSE(q.italic());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.strikeOut());
    // The classic families that are not installed take the installed family
    // with their metrics; an unknown one takes the application's family.
    const struct {
        const char* name;
        const char* family;
    } families[] = {
        {"MS Sans Serif", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"No Such Family", nullptr},
    };
    for (const auto& c : families) {
        SCOPED_TRACE(c.name);
        TFont named;
        named.SetName(c.name);
        EXPECT_EQ(named.ToQFont().family(),
                  c.family ? QString(c.family) : QGuiApplication::font().family());
    }

    // A positive height is the cell: ascent plus descent.
    f.SetHeight(24);
    f.SetStyle({});
    const QFontMetrics fm(f.ToQFont());
    // One pixel either way is allowed for font rounding.
    EXPECT_NEAR(fm.ascent() + fm.descent(), 24, 1);

    // An installed family is used as named.
    QString installed;
    // The last installed family that differs from the application font is picked, so a match
    // cannot come from the fallback.
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::hasFamily(family) && family != QGuiApplication::font().family())
            installed = family;
    ASSERT_FALSE(installed.isEmpty());
    f.SetName(installed);
    EXPECT_EQ(f.ToQFont().family().toStdString(), installed.toStdString());
}

// Each case runs on a fresh default TFont. The "same" cases set what the default must already hold
// (clWindowText, height -11, size 8, no style) and expect no notification.
TEST(Font, OnChangeFiresOncePerRealChange) {
    TFont other;
    other.SetHeight(-20);
    TFont same;
    const struct {
        const char* What;
        std::function<void(TFont&)> Action;
        int Expected;
    } cases[] = {
        {"colour", [](TFont& f) { f.SetColor(clRed); }, 1},
        {"same colour", [](TFont& f) { f.SetColor(clWindowText); }, 0},
        {"height", [](TFont& f) { f.SetHeight(-16); }, 1},
        {"same height", [](TFont& f) { f.SetHeight(-11); }, 0},
        {"size", [](TFont& f) { f.SetSize(12); }, 1},
        {"same size", [](TFont& f) { f.SetSize(8); }, 0},
        {"name", [](TFont& f) { f.SetName("Arial"); }, 1},
        {"style",
         [](TFont& f) {
             f.SetStyle({fsItalic, fsStrikeOut});
         },
         1},
        {"same style", [](TFont& f) { f.SetStyle({}); }, 0},
        {"assign different", [&](TFont& f) { f.Assign(&other); }, 1},
        {"assign equal", [&](TFont& f) { f.Assign(&same); }, 0},
        {"assign itself", [](TFont& f) { f.Assign(&f); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TFont f;
        int count = 0;
        // The handler must receive the font itself as the sender.
        f.OnChange = [&](TObject* sender) {
            EXPECT_EQ(sender, &f);
            ++count;
        };
        c.Action(f);
        EXPECT_EQ(count, c.Expected);
    }
}

// Assign copies name, height, colour and style, so the two fonts compare equal.
TEST(Font, AssignCopiesEverythingAndRefusesOtherClasses) {
    TFont a;
    a.SetName("DejaVu Serif");
    a.SetHeight(-15);
    a.SetColor(clNavy);
    a.SetStyle({fsBold});
    TFont b;
    b.Assign(&a);
    EXPECT_TRUE(b.Equals(a));

    TBrush brush;
    // Assigning from a TBrush throws EConvertError and must leave b unchanged.
    EXPECT_THROW(b.Assign(&brush), EConvertError);
    EXPECT_TRUE(b.Equals(a));
}

} // namespace
