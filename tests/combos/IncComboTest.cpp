// The list combo's behaviour beyond single keystrokes: Enter and Esc on a
// form, leaving the combo, values and sorting, the drop-down's size, place
// and mouse handling, painting, and a form resource with a few combos.
#include "ComboTestSupport.h"

#include "FormStream.h"
#include "Gdi.h"

#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QScreen>
#include <QScrollBar>

namespace {

const QStringList kFruit = {"Apple", "Banana", "Blueberry"};

// Fixture for the combo tests, built on the base fixture's form, `combo`, `other`, `clicks`,
// `changes`, `Type` and `ShowAndFocus`. Tests that loop over cases call `TearDown` and `SetUp`
// themselves, so each case starts with a fresh form and combo.
class IncComboTest : public ComboFormTest {
protected:
    void SetUp() override {
        ComboFormTest::SetUp();
        // The items are filled after the base `SetUp`, so each case begins with these three items.
        // Typing "b" reaches "Banana" first, and "bl" narrows the search to "Blueberry".
        combo->Items()->SetStrings(kFruit);
    }
    // The list view inside the drop-down. Tests poll its visibility with `QTRY_VERIFY` rather than
    // checking it once right after opening.
    QListView* List() const { return combo->DropDownList()->ListView(); }
    // A point 8 pixels in from the combo's right edge at half its height, in the edit's
    // coordinates, which the tests click as the drop-down button; for a combo 121 by 25 this is
    // (113, 12).
    QPoint ButtonPoint() const { return QPoint(combo->Width() - 8, combo->Height() / 2); }
    // The centre of item `index` in the open drop-down's viewport.
    QPoint ItemPoint(int index) const {
        // `ItemRect` is taken in the viewport's coordinates, so a row from 16 to 32 gives the
        // point (Left + 10, 24).
        const TRect r = combo->DropDownList()->ItemRect(index);
        return QPoint(r.Left + 10, (r.Top + r.Bottom) / 2);
    }
};

// One key script per case: `keys` uses braces for special keys, `clicks` lists the buttons
// expected to fire in order, `text` is the combo's text afterwards and `open` whether the
// drop-down is still open.
struct DialogKeyCase {
    const char* what;
    const char* keys;
    QStringList clicks;
    const char* text;
    bool open;
};

TEST_F(IncComboTest, EnterAndEscWithAndWithoutTheDropDown) {
    // In "b{ESC}{ESC}" the first Esc only reverts "Banana" back to the empty text, and only the
    // second reaches the cancel button, as the single "{ESC}" case does at once.
    const DialogKeyCase cases[] = {
        {"enter with the drop-down closed is the default button's",
         "b{ENTER}",
         {"ok"},
         "Banana",
         false},
        {"enter with the drop-down open only closes it", "b{DOWN}{ENTER}", {}, "Banana", false},
        {"esc with the drop-down open only closes it", "{DOWN}{ESC}", {}, "", false},
        {"esc after a change only reverts it", "b{ESC}", {}, "", false},
        {"the second esc reaches the cancel button", "b{ESC}{ESC}", {"cancel"}, "", false},
        {"esc without a change reaches the cancel button", "{ESC}", {"cancel"}, "", false},
        {"down opens the drop-down", "b{DOWN}", {}, "Banana", true},
    };
    for (const DialogKeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilding the form drops the clicks, text and drop-down state of the previous case.
        TearDown();
        SetUp();
        ShowAndFocus();
        Type(c.keys);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(combo->Text(), QString::fromUtf8(c.text));
        EXPECT_EQ(combo->DroppedDown(), c.open);
        // The combo keeps the focus in every case, also when a dialog button fired.
        EXPECT_TRUE(combo->Focused());
    }
}

// A way of leaving the combo with Tab: its style, whether an `OnNewItem` handler is set, the keys
// typed, the clipboard text for ^V, and the text and item count expected after the exit.
struct ExitCase {
    const char* what;
    TComboStyle style;
    bool handler; // OnNewItem adds the text to Items
    const char* keys;
    const char* clipboard;
    const char* textAfterExit;
    int items;
};

TEST_F(IncComboTest, LeavingWithTextThatIsNoItem) {
    // "{END} zz" turns "Banana" into "Banana zz", which is no item. Without a handler that text is
    // reverted to "Banana"; with the handler it is added, so the count goes from 3 to 4.
    const ExitCase cases[] = {
        {"free text without a handler is undone", csIncSearchEdit, false, "{END} zz", nullptr,
         "Banana", 3},
        {"free text with a handler that adds it stays", csIncSearchEdit, true, "{END} zz", nullptr,
         "Banana zz", 4},
        {"an item in another case stays", csIncSearchEdit, false, "{^V}", "blueberry", "blueberry",
         3},
        {"an item typed in csIncSearch stays", csIncSearch, false, "a", nullptr, "Apple", 3},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        combo->SetStyle(c.style);
        // Selecting index 1 before focusing makes "Banana" the text the typed keys start from.
        combo->SetItemIndex(1); // the entry text is Banana
        if (c.handler)
            combo->OnNewItem = [](TCustomIncListBoxCombo* sender) {
                sender->Items()->Add(sender->Text());
            };
        // Only the paste case sets the clipboard. "blueberry" matches the item "Blueberry" only
        // when case is ignored, and the text stays as typed.
        if (c.clipboard) QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        ShowAndFocus();
        Type(QString::fromUtf8(c.keys));
        // Tab moves the focus to `other`; the checks that follow see the text after the combo's
        // exit handling.
        Type("{TAB}");
        EXPECT_TRUE(other->Focused());
        EXPECT_EQ(combo->Text(), QString::fromUtf8(c.textAfterExit));
        EXPECT_EQ(combo->Items()->Count(), c.items);
    }
}

TEST_F(IncComboTest, ItemIndexAndValue) {
    combo->Values()->SetStrings({"1", "2", "3"});
    ShowAndFocus();
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), "Banana");
    EXPECT_EQ(combo->Value(), "Banana");
    // Index 5 is past the three items, so the call leaves both text and index alone.
    combo->SetItemIndex(5); // out of range: nothing
    EXPECT_EQ(combo->Text(), "Banana");
    EXPECT_EQ(combo->ItemIndex(), 1);
    // With `UseValues` on, `Value` goes through `Values` at the same index. "3" sits at index 2,
    // so the text becomes "Blueberry".
    combo->SetUseValues(true);
    combo->SetValue("3");
    EXPECT_EQ(combo->Text(), "Blueberry");
    EXPECT_EQ(combo->ItemIndex(), 2);
    combo->SetValue("9"); // no such value: text and selection cleared, the value kept
    EXPECT_EQ(combo->Text(), "");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Value(), "9");
    // Index 0 now gives the value "1" rather than the text "Apple", because values are still on.
    combo->SetItemIndex(0);
    EXPECT_EQ(combo->Value(), "1");
    // `changes` counts `OnChange` calls; resetting it lets the test count exactly the change made
    // by index -1.
    changes = 0;
    combo->SetItemIndex(-1);
    EXPECT_EQ(combo->Text(), "");
    EXPECT_EQ(changes, 1);
    combo->SetText("");
    EXPECT_EQ(changes, 1); // the same text again is no change
}

// The item given by code is the one shown, selected and valued after focus
// entry and after the drop-down opens, also among items that are equal or
// differ only in case, or that a longer item starts.
TEST_F(IncComboTest, FocusEntryAndOpeningKeepTheItemGivenByCode) {
    // Each case holds items where matching the text back to an item could land on a different
    // index: repeats, an item that a longer one starts, or case variants. Each case runs once
    // without and once with values.
    const struct {
        const char* what;
        QStringList items;
        int index;
    } cases[] = {
        {"the second of two equal items", {"Kiwi", "Kiwi", "Lime"}, 1},
        {"an item that a longer one before it starts", {"Rock & Roll", "Rock"}, 1},
        {"an item differing from an earlier one only in case", {"Apple", "APPLE", "apple"}, 2},
        {"the first of two equal items", {"Kiwi", "Kiwi", "Lime"}, 0},
    };
    for (const auto& c : cases) {
        for (const bool useValues : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (useValues ? ", with values" : ""));
            TearDown();
            SetUp();
            combo->Items()->SetStrings(c.items);
            QStringList values;
            // The values are "1", "2", … by position, so each value names one index even where
            // texts repeat.
            for (int i = 0; i < c.items.size(); ++i)
                values << QString::number(i + 1);
            combo->Values()->SetStrings(values);
            combo->SetUseValues(useValues);
            combo->SetItemIndex(c.index);
            // With values on, the expected value is the index's value, e.g. "2" for index 1 of
            // Kiwi, Kiwi, Lime; otherwise it is the item text.
            const String expected = useValues ? values[c.index] : c.items[c.index];
            ShowAndFocus();
            EXPECT_EQ(combo->ItemIndex(), c.index);
            EXPECT_EQ(combo->Value(), expected);
            Type("{DOWN}"); // opens the drop-down
            ASSERT_TRUE(combo->DroppedDown());
            EXPECT_EQ(combo->ItemIndex(), c.index);
            EXPECT_EQ(combo->Value(), expected);
            EXPECT_EQ(combo->Text(), c.items[c.index]);
            // Esc closes the drop-down and Tab leaves the combo; the index must survive the exit
            // handling too.
            Type("{ESC}{TAB}");
            EXPECT_TRUE(other->Focused());
            EXPECT_EQ(combo->ItemIndex(), c.index);
        }
    }
}

// Sorting moves each value along with its item: pear/p, Apple/a, fig/f become Apple/a, fig/f,
// pear/p, ordered without regard to case.
TEST_F(IncComboTest, SortingKeepsValuesWithTheirItems) {
    combo->Items()->SetStrings({"pear", "Apple", "fig"});
    combo->Values()->SetStrings({"p", "a", "f"});
    combo->SetUseValues(true);
    combo->DropDownOptions()->SetSorted(true);
    EXPECT_EQ(combo->Items()->ToStringList(), QStringList({"Apple", "fig", "pear"}));
    EXPECT_EQ(combo->Values()->ToStringList(), QStringList({"a", "f", "p"}));
    // With values in use, `Add` appends at index 3 instead of placing the item in order.
    combo->Items()->Add("banana"); // with values the list does not keep itself sorted
    EXPECT_EQ(combo->Items()->Get(3), "banana");
    combo->Values()->Add("b");
    // With values off, the expected index 2 is cherry's place in Apple, banana, fig, pear. The
    // list is therefore in order again, and not just appended to.
    combo->SetUseValues(false); // now it does
    combo->Items()->Add("cherry");
    EXPECT_EQ(combo->Items()->IndexOf("cherry"), 2);
    // Counts that differ: no sorting.
    combo->SetUseValues(true);
    // Two items against four values: `Sort` leaves "z", "y" as they are.
    combo->Items()->SetStrings({"z", "y"});
    combo->Sort();
    EXPECT_EQ(combo->Items()->ToStringList(), QStringList({"z", "y"}));
}

// Items in the list, the `MaxRows` setting and the `RowCount` expected while the drop-down is
// open.
struct RowsCase {
    int items;
    int maxRows;
    int rows;
};

TEST_F(IncComboTest, DropDownHeightFollowsMaxRows) {
    // 3 items under a cap of 7 show 3 rows and 20 items show 7. `MaxRows` 0 still shows 1 row, and
    // an empty list shows 0.
    const RowsCase cases[] = {{3, 7, 3}, {20, 7, 7}, {20, 0, 1}, {0, 7, 0}};
    ShowAndFocus();
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 items, MaxRows %2").arg(c.items).arg(c.maxRows).toStdString());
        QStringList items;
        for (int i = 0; i < c.items; ++i)
            items << QStringLiteral("Item %1").arg(i);
        combo->Items()->SetStrings(items);
        combo->DropDownOptions()->SetMaxRows(c.maxRows);
        combo->DropDown(dsUser);
        TDropDownList* list = combo->DropDownList();
        EXPECT_EQ(combo->RowCount(), c.rows);
        // The height is item height times rows, at least one, plus 4; e.g. with item height 16, 7
        // rows give 116, and 0 rows still give 20.
        EXPECT_EQ(list->Height(), list->ItemHeight() * std::max(1, c.rows) + 4);
        QTRY_VERIFY(List()->isVisible());
        if (c.rows > 0) {
            // The rows shown are whole and the last one ends the client area.
            EXPECT_EQ(list->ClientRect().Height(), list->ItemHeight() * c.rows);
            // With `true`, `ItemAtPos` returns -1 where no item is. The pixel just above the
            // client area's bottom maps to the last row, so no partial row follows it.
            EXPECT_EQ(list->ItemAtPos(TPoint(5, list->ClientRect().Height() - 1), true),
                      c.rows - 1);
        }
        combo->CloseUp();
        // `RowCount` is 0 again once the list closes, so it counts rows only while the list is
        // open.
        EXPECT_EQ(combo->RowCount(), 0);
    }
}

// Where the form holding the combo stands on an 800 by 600 screen, the alignment settings, the
// list width and item count, and whether the list is expected above the combo and right-aligned to
// it.
struct PlaceCase {
    const char* what;
    QPoint comboAt; // screen position of the form holding the combo at (0, 0)
    TDropDownAlignHorizontally alignH;
    TDropDownAlignVertically alignV;
    int dropDownWidth; // DropDownOptions.Width
    int items;
    bool above;
    bool rightAligned;
};

TEST_F(IncComboTest, DropDownPlacementAgainstTheScreenEdges) {
    // At y 560 three rows do not fit below on a 600-high screen, so the list opens above. 25 rows
    // fit on neither side and stay below. A 300-wide list at x 700 would pass 800, so it is
    // right-aligned. Right-aligning 300 pixels to a 121-wide combo near x 100 would start left of
    // 0, so it stays left-aligned.
    const PlaceCase cases[] = {
        {"middle, below and left", {300, 200}, daLeft, daBottom, 0, 3, false, false},
        {"near the bottom it opens above", {300, 560}, daLeft, daBottom, 0, 3, true, false},
        {"daTop in the middle opens above", {300, 200}, daLeft, daTop, 0, 3, true, false},
        {"daTop near the top opens below", {300, 10}, daLeft, daTop, 0, 3, false, false},
        {"too tall for either side stays below", {300, 300}, daLeft, daBottom, 0, 25, false, false},
        {"too wide for the right edge is right-aligned",
         {700, 200},
         daLeft,
         daBottom,
         300,
         3,
         false,
         true},
        {"daRight is right-aligned", {300, 200}, daRight, daBottom, 300, 3, false, true},
        {"daRight left of 0 is left-aligned", {100, 200}, daRight, daBottom, 300, 3, false, false},
        {"the combo's width with Width 0", {300, 200}, daLeft, daBottom, 0, 3, false, false},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Fixing the screen metrics makes the edge cases independent of the real screen.
        SetSystemMetricForTesting(SM_CXSCREEN, 800);
        SetSystemMetricForTesting(SM_CYSCREEN, 600);
        QStringList items;
        for (int i = 0; i < c.items; ++i)
            items << QStringLiteral("Item %1").arg(i);
        combo->Items()->SetStrings(items);
        // A cap of 30 lets the 25-item case build a list taller than the room on either side.
        combo->DropDownOptions()->SetMaxRows(30);
        combo->DropDownOptions()->SetAlignHorizontally(c.alignH);
        combo->DropDownOptions()->SetAlignVertically(c.alignV);
        combo->DropDownOptions()->SetWidth(c.dropDownWidth);
        form->SetBounds(c.comboAt.x(), c.comboAt.y(), 200, 40);
        // The combo sits at the form's client origin, so `comboAt` decides its screen place, apart
        // from the form's frame.
        combo->SetBounds(0, 0, 121, 25);
        ShowAndFocus();
        combo->DropDown(dsUser);
        QWidget* d = combo->DropDownList()->Widget();
        QTRY_VERIFY(d->isVisible());
        // The edit's rectangle in screen coordinates, compared with the pop-up's geometry.
        const QRect cr(Edit()->mapToGlobal(QPoint(0, 0)), Edit()->size());
        const QRect dr = d->geometry();
        // Width 0 means the edit's width plus 2, e.g. 119 for an edit 117 wide.
        EXPECT_EQ(dr.width(), c.dropDownWidth ? c.dropDownWidth : cr.width() + 2);
        // `QRect::bottom` is inclusive, so a list directly above ends one pixel before the edit's
        // top, and a list below starts one after its bottom.
        if (c.above)
            EXPECT_EQ(dr.bottom() + 1, cr.top());
        else
            EXPECT_EQ(dr.top(), cr.bottom() + 1);
        if (c.rightAligned)
            EXPECT_EQ(dr.left() + dr.width(), cr.left() + cr.width());
        else
            EXPECT_EQ(dr.left(), cr.left());
        EXPECT_TRUE(combo->Focused()); // the pop-up never takes the focus
    }
}

TEST_F(IncComboTest, ClickInTheDropDownChoosesAndClosesWithTheFocusKept) {
    ShowAndFocus();
    QTest::mouseClick(Edit(), Qt::LeftButton, Qt::NoModifier, ButtonPoint());
    ASSERT_TRUE(combo->DroppedDown());
    QTRY_VERIFY(List()->isVisible());
    changes = 0;
    // Clicking row 2 chooses "Blueberry", closes the list and fires one change, while the focus
    // stays in the edit.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, ItemPoint(2));
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), "Blueberry");
    EXPECT_EQ(combo->Value(), "Blueberry");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(combo->Focused());
    EXPECT_EQ(QApplication::focusWidget(), Edit());
    // The button toggles: open, then closed by the next click.
    QTest::mouseClick(Edit(), Qt::LeftButton, Qt::NoModifier, ButtonPoint());
    EXPECT_TRUE(combo->DroppedDown());
    QTest::mouseClick(Edit(), Qt::LeftButton, Qt::NoModifier, ButtonPoint());
    EXPECT_FALSE(combo->DroppedDown());
    // A click elsewhere on the form closes it too.
    QTest::mouseClick(Edit(), Qt::LeftButton, Qt::NoModifier, ButtonPoint());
    ASSERT_TRUE(combo->DroppedDown());
    // A point on the form outside both the combo and the open list.
    QTest::mouseClick(form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(330, 140));
    EXPECT_FALSE(combo->DroppedDown());
}

// A click that brings the focus selects the whole text, so typing starts a
// new search wherever the click fell; a click in the focused combo places the
// caret as in any edit.
TEST_F(IncComboTest, AClickThatBringsTheFocusSelectsTheWholeText) {
    // The form is shown without `ShowAndFocus`, and `other` takes the focus, so that the combo
    // gets the focus from the click itself.
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    combo->SetItemIndex(1);
    other->SetFocus();
    QTRY_VERIFY(other->Focused());
    // Clicks as the window system delivers them: Qt moves the focus first.
    QWidget* top = form->Widget();
    const QPoint inText = Edit()->mapTo(top, QPoint(30, Edit()->height() / 2));
    // Sending the click to the window handle runs Qt's focus handling as for a real click, rather
    // than delivering it straight to the edit.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, inText);
    QTRY_VERIFY(combo->Focused());
    EXPECT_EQ(Edit()->selectedText(), "Banana");
    // Typing over the fully selected text starts a new search: the bar marks the caret after the
    // typed "Bl", and the brackets hold the completed part.
    Type("bl");
    EXPECT_EQ(Shown(combo), "Bl|[ueberry]");
    // The same click in the now focused combo only places the caret and clears the selection.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, inText);
    EXPECT_FALSE(Edit()->hasSelectedText());
    EXPECT_EQ(combo->Text(), "Blueberry");
}

TEST_F(IncComboTest, DragFromTheButtonIntoTheDropDownChoosesOnRelease) {
    ShowAndFocus();
    QTest::mousePress(Edit(), Qt::LeftButton, Qt::NoModifier, ButtonPoint());
    ASSERT_TRUE(combo->DroppedDown());
    // After the press on the button the list is open and the combo counts as pressed, so it holds
    // the mouse.
    EXPECT_TRUE(combo->Pressed());
    QTRY_VERIFY(List()->isVisible());
    // The move reaches the combo, which holds the mouse, and is handed over.
    QMouseEvent move(
        QEvent::MouseMove, QPointF(ButtonPoint().x(), combo->Height() + 3 + ItemPoint(1).y()),
        Edit()->mapToGlobal(QPointF(ButtonPoint().x(), combo->Height() + 3 + ItemPoint(1).y())),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Edit(), &move);
    // After the handover the combo no longer tracks the mouse, and the row under the pointer is
    // shown in the text before any release.
    EXPECT_FALSE(combo->Tracking());
    EXPECT_EQ(combo->Text(), "Banana"); // shown at once
    EXPECT_TRUE(combo->DroppedDown());
    // Releasing over row 1 chooses it and closes the list, with the focus still in the combo.
    QTest::mouseRelease(List()->viewport(), Qt::LeftButton, Qt::NoModifier, ItemPoint(1));
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), "Banana");
    EXPECT_TRUE(combo->Focused());
}

// The look of the combo: the button drawn at the right end, the text in the
// combo's colours, and the open list's selection in the focused colours.
TEST_F(IncComboTest, PaintsButtonTextAndFocusedSelection) {
    combo->SetColor(clYellow);
    combo->SetItemIndex(1);
    other->SetText("other");
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    other->SetFocus();
    QTRY_VERIFY(other->Focused());
    // The closed look is grabbed while `other` holds the focus; the focused look is grabbed after
    // the combo takes it.
    const QImage closed = combo->Widget()->grab().toImage();
    closed.save("/tmp/combo-closed.png");
    combo->SetFocus();
    QTRY_VERIFY(combo->Focused());
    const QImage focused = combo->Widget()->grab().toImage();
    focused.save("/tmp/combo-focused.png");
    combo->DropDown(dsUser);
    QTRY_VERIFY(List()->isVisible());
    // A short wait so the pop-up is painted before the screen grab; the saved images are for
    // inspection, and the checks use the widget grabs.
    QTest::qWait(50);
    const QRect area = form->Widget()->frameGeometry().united(List()->geometry());
    const QImage open = QGuiApplication::primaryScreen()
                            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .toImage();
    open.save("/tmp/combo-open.png");
    const QImage list = List()->grab().toImage();
    // Text area in the combo's colour, the button in the button face.
    const QColor yellow = ColorToQColor(clYellow);
    // A pixel near the bottom middle lies in the text area and must be the combo's yellow; 5
    // pixels from the right edge lies in the button and must not be.
    EXPECT_EQ(closed.pixelColor(combo->Width() / 2, combo->Height() - 4), yellow);
    EXPECT_NE(closed.pixelColor(combo->Width() - 5, combo->Height() / 2), yellow);
    EXPECT_EQ(focused.pixelColor(combo->Width() / 2, combo->Height() - 4), yellow);
    // The selected row (Banana) in the active highlight colour.
    const QPoint row = List()->viewport()->mapTo(List(), ItemPoint(1)) + QPoint(40, 0);
    const QColor shown = list.pixelColor(row);
    const QColor highlight = List()->palette().color(QPalette::Active, QPalette::Highlight);
    // Red, green and blue may differ from the highlight by 12 in total, which tolerates small
    // rounding in the painted colour.
    EXPECT_LE(std::abs(shown.red() - highlight.red()) +
                  std::abs(shown.green() - highlight.green()) +
                  std::abs(shown.blue() - highlight.blue()),
              12)
        << shown.name().toStdString() << " " << highlight.name().toStdString();
}

TEST_F(IncComboTest, ButtonCursorOverTheButtonOnly) {
    combo->SetButtonCursor(crCross);
    ShowAndFocus();
    // WM_SETCURSOR reads the cursor position, as the classic handler does.
    const auto moveTo = [&](QPoint p) {
        QCursor::setPos(Edit()->mapToGlobal(p));
        QTRY_COMPARE(QCursor::pos(), Edit()->mapToGlobal(p));
        QMouseEvent move(QEvent::MouseMove, QPointF(p), Edit()->mapToGlobal(QPointF(p)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Edit(), &move);
    };
    moveTo(ButtonPoint());
    EXPECT_EQ(Edit()->cursor().shape(), Qt::CrossCursor);
    moveTo(QPoint(10, combo->Height() / 2));
    // Away from the button the edit shows the combo's own `Cursor`, turned into a shape through
    // `Screen()`.
    EXPECT_EQ(Edit()->cursor().shape(), Screen()->CursorShape(combo->Cursor()).shape());
}

// A form with three combos: Fruit lists its items out of order with `Sorted` on, Codes uses values
// and may be blank, and Plain is read-only with a short `MaxLength` and a button shown only when
// focused.
const char* const kFormText = R"(object ComboForm: TComboTestForm
  Left = 120
  Top = 120
  Width = 420
  Height = 160
  object Fruit: TIncCombo
    Left = 10
    Top = 10
    Width = 150
    Items.Strings = ('pear' 'Apple' 'fig')
    DropDownOptions.Sorted = True
    DropDownOptions.MaxRows = 5
    DropDownOptions.AlignHorizontally = daRight
    OnChange = ComboChange
  end
  object Codes: TIncCombo
    Left = 10
    Top = 40
    Width = 150
    Style = csIncSearchEdit
    CanBeBlank = True
    UseValues = True
    Items.Strings = ('One' 'Two')
    Values.Strings = ('1' '2')
    OnChange = ComboChange
  end
  object Plain: TIncCombo
    Left = 10
    Top = 70
    Width = 150
    ShowComboButton = scFocused
    ReadOnly = True
    MaxLength = 4
  end
end
)";

TEST_F(IncComboTest, FormResourceWithCombosReadsAndWritesBack) {
    RegisterClasses<TComboTestForm>();
    TComboTestForm read(nullptr);
    ReadComponentFromText(&read, kFormText, "ComboForm.form");
    auto* fruit = qobject_cast<TIncCombo*>(read.FindComponent("Fruit"));
    auto* codes = qobject_cast<TIncCombo*>(read.FindComponent("Codes"));
    auto* plain = qobject_cast<TIncCombo*>(read.FindComponent("Plain"));
    ASSERT_TRUE(fruit && codes && plain);
    // `Sorted` takes effect on load, so "pear", "Apple", "fig" come out ordered.
    EXPECT_EQ(fruit->Items()->ToStringList(), QStringList({"Apple", "fig", "pear"}));
    EXPECT_EQ(fruit->DropDownOptions()->MaxRows(), 5);
    EXPECT_EQ(fruit->DropDownOptions()->AlignHorizontally(), daRight);
    EXPECT_EQ(codes->Style(), csIncSearchEdit);
    EXPECT_TRUE(codes->UseValues());
    EXPECT_EQ(codes->Values()->ToStringList(), QStringList({"1", "2"}));
    EXPECT_EQ(plain->ShowComboButton(), scFocused);
    EXPECT_TRUE(plain->ReadOnly());
    EXPECT_EQ(plain->MaxLength(), 4);
    // `ComboChange` records each sender's name in `Changes`; loading the form must record none.
    EXPECT_TRUE(read.Changes.isEmpty()); // nothing fires while the form loads
    read.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(read.Widget()));
    fruit->SetFocus();
    QTRY_VERIFY(fruit->Focused());
    // "f" picks "fig" in Fruit and "t" picks "Two" in Codes, whose value is "2". Each records one
    // change, in that order.
    TypeKeys(fruit->LineEdit(), "f");
    codes->SetFocus();
    QTRY_VERIFY(codes->Focused());
    TypeKeys(codes->LineEdit(), "t");
    EXPECT_EQ(read.Changes, QStringList({"Fruit", "Codes"}));
    EXPECT_EQ(codes->Value(), "2");

    // The written text holds the non-default settings and leaves out the defaults. Reading it into
    // a second form and writing that form again must give the same text.
    const String written = WriteComponentToText(&read);
    EXPECT_TRUE(written.contains("DropDownOptions.MaxRows = 5"));
    EXPECT_TRUE(written.contains("ShowComboButton = scFocused"));
    EXPECT_FALSE(written.contains("AutoDropDown")); // defaults are left out
    EXPECT_FALSE(written.contains("DropDownOptions.Color"));
    TComboTestForm again(nullptr);
    ReadComponentFromText(&again, written, "written");
    EXPECT_EQ(WriteComponentToText(&again), written);
}

TEST_F(IncComboTest, MalformedComboResourceNamesLineAndProperty) {
    RegisterClasses<TComboTestForm>();
    TComboTestForm read(nullptr);
    // Codes's style becomes an unknown name, so reading must fail with an error naming the file
    // and `Codes.Style`.
    const String bad = String(kFormText).replace("Style = csIncSearchEdit", "Style = csFancy");
    try {
        ReadComponentFromText(&read, bad, "Bad.form");
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.Message().contains("Bad.form")) << e.what();
        EXPECT_TRUE(e.Message().contains("Codes.Style")) << e.what();
    }
    // After the failed read the form holds no components.
    EXPECT_EQ(read.ComponentCount(), 0); // nothing half-read is left
}

// Every published property of a new combo and of its options reads as its
// declared default.
TEST(IncComboDefaults, PublishedPropertiesStartAtTheirDefaults) {
    RegisterIncComboClasses();
    TIncCombo combo(nullptr);
    // The combo and its options object are both checked. The loop starts after QObject's own
    // properties and skips those without a declared default.
    for (QObject* object :
         {static_cast<QObject*>(&combo), static_cast<QObject*>(combo.DropDownOptions())}) {
        const QMetaObject* meta = object->metaObject();
        int checked = 0;
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty prop = meta->property(i);
            const std::optional<String> declared = DeclaredDefault(meta, prop.name());
            if (!declared) continue;
            // The value is turned into the form text's notation: integers as numbers, text quoted,
            // sets as a bracketed list joined by ", ", and other kinds as their text.
            const std::optional<TFormValue> value = VariantToFormValue(prop, prop.read(object));
            ASSERT_TRUE(value) << prop.name();
            String actual = value->kind == TFormValue::Integer ? QString::number(value->integer)
                            : value->kind == TFormValue::Text  ? "'" + value->text + "'"
                                                               : value->text;
            if (value->kind == TFormValue::Set) actual = "[" + value->names.join(", ") + "]";
            EXPECT_EQ(actual, *declared) << meta->className() << "." << prop.name();
            ++checked;
        }
        // More than 10 checked properties show that defaults were found and compared at all.
        EXPECT_GT(checked, 10);
    }
    // These two are also checked directly against their expected starting values.
    EXPECT_EQ(combo.AutoDropDown(), adNever);
    EXPECT_TRUE(combo.AutoSelect());
}

} // namespace
