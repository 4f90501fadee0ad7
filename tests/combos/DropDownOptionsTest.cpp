// The drop-down options: their defaults, the parent flags, the font, the
// width rules, and what reaches an existing drop-down.
#include "ComboTestSupport.h"

namespace {

class DropDownOptionsTest : public ComboFormTest {
protected:
    TListBoxOptions* Options() const { return combo->DropDownOptions(); }
    TDropDownList* List() const { return combo->DropDownList(); }
};

// The options start with clWindow and ParentColor off. Once ParentColor is on, Color reports the
// combo's own colour. A run-time SetColor turns ParentColor off again.
TEST_F(DropDownOptionsTest, ParentFlagsAndColour) {
    TListBoxOptions* o = Options();
    EXPECT_EQ(o->Color(), TColor(clWindow));
    EXPECT_FALSE(o->ParentColor());
    combo->SetColor(clYellow);
    o->SetParentColor(true);
    EXPECT_EQ(o->Color(), TColor(clYellow));
    o->SetColor(clAqua); // at run time a colour of its own ends ParentColor
    EXPECT_FALSE(o->ParentColor());
    o->SetParentColor(true);
    // While csLoading is set, SetColor and SetCtl3D leave the stored ParentColor and ParentCtl3D
    // flags alone, so both still read true after loading ends. Only the later run-time SetCtl3D
    // clears ParentCtl3D.
    combo->SetComponentStateItem(csLoading, true);
    o->SetColor(clRed); // while loading the stored flag stays
    o->SetCtl3D(false);
    combo->SetComponentStateItem(csLoading, false);
    EXPECT_TRUE(o->ParentColor());
    EXPECT_TRUE(o->ParentCtl3D());
    o->SetCtl3D(false);
    EXPECT_FALSE(o->ParentCtl3D());
}

TEST_F(DropDownOptionsTest, FontChangesClearParentFontAndParentFontWinsOnOpening) {
    TListBoxOptions* o = Options();
    TFont same;
    same.Assign(o->Font());
    // Assigning a font equal to the current one leaves ParentFont on. A real change through
    // Font(), such as the size on the next line, turns it off.
    o->SetFont(&same); // an identical font changes nothing
    EXPECT_TRUE(o->ParentFont());
    o->Font()->SetSize(20);
    EXPECT_FALSE(o->ParentFont());
    o->SetParentFont(true);
    EXPECT_TRUE(o->Font()->Equals(*combo->Font()));
    combo->Items()->SetStrings({"a"});
    ShowAndFocus();
    // The name change clears ParentFont, and it is set on again. The combo's font then grows to 14
    // before the list opens, so the list is expected to take the combo's font as it is at opening
    // time, not at SetParentFont time.
    o->Font()->SetName("Courier");
    o->SetParentFont(true); // set again before opening
    combo->Font()->SetSize(14);
    combo->DropDown(dsUser);
    EXPECT_TRUE(List()->Font()->Equals(*combo->Font()));
    combo->CloseUp();
    // With ParentFont off, the options' own size of 9 reaches the list at the next opening.
    o->SetParentFont(false);
    o->Font()->SetSize(9);
    combo->DropDown(dsUser);
    EXPECT_EQ(List()->Font()->Size(), 9);
}

struct WidthCase {
    int width;
    int firstOpen;
    int afterResize;
};

TEST_F(DropDownOptionsTest, WidthRules) {
    // Width 0 and -1 both follow the combo: 202 is the combo's 200 after the resize plus 2, and
    // 152 keeps the same 2-pixel offset on the first opening. A positive 230 stays fixed.
    const WidthCase cases[] = {{0, 152, 202}, {-1, 152, 202}, {230, 230, 230}};
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.width);
        // Each case starts from a fresh form and combo, so widths from an earlier case cannot
        // carry over.
        TearDown();
        SetUp();
        combo->Items()->SetStrings({"a", "b"});
        EXPECT_EQ(List()->Width(), 0); // nothing happens without an open drop-down
        Options()->SetWidth(c.width);
        ShowAndFocus();
        combo->DropDown(dsUser);
        EXPECT_EQ(List()->Width(), c.firstOpen);
        combo->CloseUp();
        combo->SetWidth(200);
        // Waits until the widget really reaches 200 pixels, so the next opening measures the new
        // width.
        QTRY_COMPARE(combo->Widget()->width(), 200);
        combo->DropDown(dsUser);
        EXPECT_EQ(List()->Width(), c.afterResize);
        combo->CloseUp();
    }
}

TEST_F(DropDownOptionsTest, OnDropDownAndOnCloseUpFireAroundOpening) {
    QStringList log;
    combo->OnDropDown = [&](TObject*, TDropDownState s) {
        log << QStringLiteral("drop %1").arg(int(s));
    };
    combo->OnCloseUp = [&](TObject*) { log << "close"; };
    combo->Items()->SetStrings({"Apple", "Banana"});
    combo->SetAutoDropDown(adChanged);
    ShowAndFocus();
    Type("b");
    // The drop-down opened on "b", so "a" must not log a second OnDropDown. Enter logs the only
    // close.
    Type("a"); // already open: no second OnDropDown
    Type("{ENTER}");
    EXPECT_EQ(log, QStringList({"drop 0", "close"}));
    combo->SetAutoDropDown(adFocused);
    // Focus moves away first so that the next SetFocus is a real focus gain, which is what opens
    // an adFocused combo. The logged state is 1 here and 0 for the typed opening.
    other->SetFocus();
    combo->SetFocus();
    QTRY_VERIFY(combo->DroppedDown());
    other->SetFocus(); // losing the focus closes it
    QTRY_VERIFY(!combo->DroppedDown());
    EXPECT_EQ(log, QStringList({"drop 0", "close", "drop 1", "close"}));
}

} // namespace
