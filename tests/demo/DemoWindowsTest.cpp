// The date and image demonstration windows over a copy of the sample
// tables: their settings reach the subject control at once, the calendar
// map opens the group of the area clicked, the title under the mouse turns
// blue, bad input changes nothing, and each window's table is open while it
// is shown and closed when it goes.
#include "Button.h"
#include "CheckBox.h"
#include "ComboBox.h"
#include "DBTables.h"
#include "DatDBEdt.h"
#include "DatEdit.h"
#include "Datdmfrm.h"
#include "DemoFixture.h"
#include "Dialogs.h"
#include "Edit.h"
#include "ImgEnlg.h"
#include "Imgdmfrm.h"
#include "Label.h"
#include "Panel.h"
#include "Pictora.h"
#include "ScopedChange.h"
#include "ScrollBar.h"
#include "ScrollBox.h"
#include "SpeedButton.h"
#include "TabbedNotebook.h"

#include <QApplication>
#include <QCursor>
#include <QFontDialog>

using namespace DatEdit;

namespace {

// Chooses an item of a list the way the user's choice does: its text
// changes, which runs the list's change handler.
void Choose(TComboBox* combo, const char* item) {
    // A failed ASSERT here returns only from Choose, not from the calling test. The caller's own
    // check of the applied value then reports the failure, and the item's name appears in the
    // message.
    ASSERT_GE(combo->Items()->IndexOf(QString::fromLatin1(item)), 0) << item;
    // The item is reached through its text and not by index, so the same path runs as when a user
    // picks the item and the list's change handler applies it.
    combo->SetText(QString::fromLatin1(item));
}

// The window's client area must be 600 by 440. Its own table must be open, the notebook must have
// five pages with "General" in front, and the three lists must be filled with their item counts.
// No message may be reported while it starts.
TEST_F(DemoTest, KalendoWindowHasItsCaptionSizeAndOpenTable) {
    // ShownWindow creates the window owned by the main form, shows it, waits for it to become
    // active, and frees it when the test ends.
    ShownWindow<TForm_DatMain> window(Form);
    // The window's table is opened on activation, so every later check about the table needs an
    // active window.
    ASSERT_TRUE(window.Active());
    EXPECT_EQ(window->Caption(), "Kalendo");
    EXPECT_EQ(QSize(window->ClientWidth(), window->ClientHeight()), QSize(600, 440));
    // The window finds its own "Table_Grid", which is not the main window's table of the same
    // name.
    EXPECT_TRUE(window.Find<TTable>("Table_Grid")->Active());
    auto* notebook = window.Find<TTabbedNotebook>("TabbedNotebook_Main");
    EXPECT_EQ(notebook->Pages()->Count(), 5);
    EXPECT_EQ(notebook->ActivePage(), "General");
    // The floating grid control on the window is tied to a grid parent, and that parent must be
    // open as soon as the window is.
    auto* floating = window.Find<TDBKalendo>("DBKalendo1");
    ASSERT_TRUE(floating);
    EXPECT_TRUE(floating->GridParent()->Active());
    EXPECT_EQ(window.Find<TComboBox>("ComboBox_ButtonCursor")->Items()->Count(), 19);
    EXPECT_EQ(window.Find<TComboBox>("ComboBox_SelectedDayColor")->Items()->Count(), 42);
    EXPECT_EQ(window.Find<TComboBox>("ComboBox_CustomDateFormat")->Items()->Count(), 10);
    // The fixture's message sink collects every message reported while the window is built and
    // shown, so an empty list means nothing went wrong.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// Each window opens its table for itself and closes it when it goes, so
// the main window's table stays open throughout.
TEST_F(DemoTest, DemonstrationWindowsCloseTheirTablesWhenTheyGo) {
    // The date window is tested first (false) and the image window second (true), with one loop
    // body for both.
    for (const bool image : {false, true}) {
        // Both windows are handled through the common TForm base, so the loop can create, show and
        // free either one the same way.
        TForm* window = image ? static_cast<TForm*>(new TForm_PictoraMain(Form))
                              : static_cast<TForm*>(new TForm_DatMain(Form));
        // FindComponent looks up the name among the new window's own components.
        auto* table = qobject_cast<TTable*>(window->FindComponent("Table_Grid"));
        ASSERT_TRUE(table);
        // The table is checked right after construction, before Show. An open table here would
        // mean it is opened at creation and not at activation.
        EXPECT_FALSE(table->Active()) << "opened before the window is activated";
        int closed = 0;
        // The counter lives in the loop body. The window, and so the handler, is freed before the
        // body ends, so the handler never runs once the counter is gone.
        table->AfterClose = [&closed](TDataSet*) { ++closed; };
        window->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget()));
        // Activation is the step that opens the table, and it must not have closed it on the way.
        EXPECT_TRUE(table->Active());
        EXPECT_EQ(closed, 0);
        // Freeing the window has to close its table exactly once. A second close would make the
        // count 2, and no close would leave it at 0.
        Free(window);
        EXPECT_EQ(closed, 1) << (image ? "Pictora" : "Kalendo");
        // Find here searches the fixture's main form, whose table is separate and must stay open
        // when the window goes.
        EXPECT_TRUE(Find<TTable>("Table_Grid")->Active());
    }
}

// The date options show Kalendo's values at start and give it each new one.
TEST_F(DemoTest, KalendoDateOptionsApplyAtOnce) {
    ShownWindow<TForm_DatMain> window(Form);
    ASSERT_TRUE(window.Active());
    // The date edit being configured. The other Kalendo controls on the page (the range edits
    // below) are looked up by their own names.
    auto* kalendo = window.Find<TKalendo>("Kalendo");
    ASSERT_TRUE(kalendo);
    // Shorthand for looking up a list on the date window by its name.
    const auto list = [&](const char* name) { return window.Find<TComboBox>(name); };

    // What the settings show at start.
    EXPECT_EQ(list("ComboBox_AutoDropDown")->Text(), "Never");
    EXPECT_EQ(list("ComboBox_BorderStyle")->Text(), "Single");
    EXPECT_EQ(list("ComboBox_ButtonCursor")->Text(), "Default");
    EXPECT_EQ(list("ComboBox_DisplayFormat")->Text(), "Custom");
    EXPECT_EQ(list("ComboBox_CustomDisplayFormat")->Text(), "M/d/yy");
    EXPECT_EQ(list("ComboBox_CustomEditFormat")->Text(), "M/d/yy");
    // The edit starts on the current date as Date() returns it.
    EXPECT_EQ(kalendo->Date(), Date());

    // Each case names a list, the item to choose, and a check of the property that item must set.
    struct Case {
        const char* list;
        const char* item;
        std::function<bool()> applied;
    };
    const Case cases[] = {
        {"ComboBox_AutoDropDown", "Changed", [&] { return kalendo->AutoDropDown() == adChanged; }},
        {"ComboBox_BorderStyle", "None", [&] { return kalendo->BorderStyle() == bsNone; }},
        {"ComboBox_ButtonDisplay", "Never", [&] { return kalendo->ButtonDisplay() == bdNever; }},
        {"ComboBox_ButtonStyle", "ComboNew", [&] { return kalendo->ButtonStyle() == bsComboNew; }},
        {"ComboBox_ButtonCursor", "HourGlass",
         [&] { return kalendo->ButtonCursor() == crHourGlass; }},
        {"ComboBox_AlignHorizontally", "Right",
         [&] { return kalendo->CalendarOptions()->AlignHorizontally() == DatEdit::daRight; }},
        {"ComboBox_AlignVertically", "Top",
         [&] { return kalendo->CalendarOptions()->AlignVertically() == DatEdit::daTop; }},
    };
    // Every case chooses its item and reads the property at once, with no wait, so the change must
    // be applied inside the list's change handler.
    for (const Case& c : cases) {
        Choose(list(c.list), c.item);
        EXPECT_TRUE(c.applied()) << c.list << " " << c.item;
    }
    // Four boxes are each flipped once. Their OnClick handlers set the matching property.
    for (const char* box : {"CheckBox_CanBeBlank", "CheckBox_Ctl3D", "CheckBox_AllowKeywords",
                            "CheckBox_ShowTodayButton"}) {
        auto* check = window.Find<TCheckBox>(box);
        // Every box except Ctl3D must start unchecked. Ctl3D is left free here, and the check
        // after the loop fixes what it becomes.
        EXPECT_FALSE(box != String("CheckBox_Ctl3D") && check->Checked()) << box;
        // The new state is the opposite of the current one, so the checks below show which value
        // each click leaves behind.
        check->SetChecked(!check->Checked()); // fires its OnClick
    }
    // After one flip each, three properties are true and Ctl3D is false.
    EXPECT_TRUE(kalendo->CanBeBlank());
    EXPECT_FALSE(kalendo->Ctl3D());
    EXPECT_TRUE(kalendo->AllowKeywords());
    EXPECT_TRUE(kalendo->CalendarOptions()->ShowTodayButton());
    // The range edits start empty (no limit) and set the limit as they change.
    const struct {
        const char* edit;
        std::function<TDateTime()> limit;
    } ranges[] = {{"Kalendo_MinDate", [&] { return kalendo->MinDate(); }},
                  {"Kalendo_MaxDate", [&] { return kalendo->MaxDate(); }}};
    // Both limits go through the same three steps: blank at start, zero limit, and the set date
    // copied across.
    for (const auto& r : ranges) {
        auto* limitEdit = window.Find<TKalendo>(r.edit);
        ASSERT_TRUE(limitEdit) << r.edit;
        // A blank limit edit goes with a zero limit on the date edit.
        EXPECT_TRUE(limitEdit->Blank());
        EXPECT_EQ(r.limit(), 0);
        // Setting a date on the limit edit runs its change handler, which copies the date into the
        // limit right away.
        limitEdit->SetDate(EncodeDate(2027, 3, 28));
        EXPECT_EQ(r.limit(), EncodeDate(2027, 3, 28)) << r.edit;
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// The format lists and the custom-format boxes keep each other right: a
// chosen format shows the format in effect, a typed one selects "Custom",
// and the date edit's text follows.
TEST_F(DemoTest, KalendoFormatsFollowEachOther) {
    ShownWindow<TForm_DatMain> window(Form);
    ASSERT_TRUE(window.Active());
    // The date edit, the two format lists, and the two boxes that hold the custom formats are
    // found by name and used below.
    auto* kalendo = window.Find<TKalendo>("Kalendo");
    auto* display = window.Find<TComboBox>("ComboBox_DisplayFormat");
    auto* edit = window.Find<TComboBox>("ComboBox_EditFormat");
    auto* customDisplay = window.Find<TComboBox>("ComboBox_CustomDisplayFormat");
    auto* customEdit = window.Find<TComboBox>("ComboBox_CustomEditFormat");
    // The date is 28 March 2027. Its text under the starting custom format is kept so the next
    // step can show that the text really changed.
    kalendo->SetDate(EncodeDate(2027, 3, 28));
    const String shortText = kalendo->Text();

    // Choosing the long system format switches the display format. The custom box then shows the
    // format now in effect, and the edit's text is redrawn with it.
    Choose(display, "WindowsLong");
    EXPECT_EQ(kalendo->DisplayFormat(), dfWindowsLong);
    EXPECT_EQ(customDisplay->Text(), FormatSettings().LongDateFormat);
    EXPECT_NE(kalendo->Text(), shortText);
    EXPECT_TRUE(kalendo->Text().contains("2027")) << kalendo->Text().toStdString();

    // Typing into the custom box runs its handler, which switches the format to dfCustom and moves
    // the list to "Custom".
    customDisplay->SetText("DD-MMM-YYYY"); // typed: the change handler runs
    EXPECT_EQ(kalendo->DisplayFormat(), dfCustom);
    EXPECT_EQ(display->Text(), "Custom");
    // With "DD-MMM-YYYY" the text is the day, the short month name and the four-digit year.
    // ShortMonthNames is indexed by month number, so index 3 is March.
    EXPECT_EQ(kalendo->Text(), "28-" + FormatSettings().ShortMonthNames[3] + "-2027");

    // A format with no date fields in it shows what it can; the date itself
    // is kept and comes back with a proper format.
    for (const char* odd : {"", "xyz", "MM/", "DD-DD"}) {
        customDisplay->SetText(QString::fromLatin1(odd));
        EXPECT_EQ(kalendo->GetCustomDisplayFormat(), odd);
    }
    // Going back to a full format brings back the same date, so the odd formats changed only the
    // text and never the stored date.
    customDisplay->SetText("DD-MMM-YYYY");
    EXPECT_EQ(kalendo->Date(), EncodeDate(2027, 3, 28));
    EXPECT_EQ(kalendo->Text(), "28-" + FormatSettings().ShortMonthNames[3] + "-2027");

    // Choosing an edit format changes only the edit format. The display format and its custom box
    // keep "DD-MMM-YYYY".
    Choose(edit, "WindowsShort");
    EXPECT_EQ(kalendo->EditFormat(), efWindowsShort);
    EXPECT_EQ(customEdit->Text(), FormatSettings().ShortDateFormat);
    EXPECT_EQ(customDisplay->Text(), "DD-MMM-YYYY") << "the display format was changed too";
    EXPECT_EQ(kalendo->DisplayFormat(), dfCustom);

    // A typed edit format turns the edit list to "Custom", as typing did for the display format.
    customEdit->SetText("YY/MM/DD");
    EXPECT_EQ(kalendo->EditFormat(), efCustom);
    EXPECT_EQ(edit->Text(), "Custom");
    EXPECT_EQ(kalendo->GetCustomEditFormat(), "YY/MM/DD");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// The calendar settings reach the demo calendar; the date-format list,
// whose items are not in the order of the format's values, shows the format
// in effect by its name.
TEST_F(DemoTest, KalendoCalendarSettingsApplyToTheDemoCalendar) {
    ShownWindow<TForm_DatMain> window(Form);
    ASSERT_TRUE(window.Active());
    // DemoCalendar gives the calendar the Calendar Options page works on.
    TDemoCalendarEdit* calendar = window->DemoCalendar();
    ASSERT_TRUE(calendar);
    const auto list = [&](const char* name) { return window.Find<TComboBox>(name); };
    EXPECT_EQ(calendar->Hint(), "Press on an area of the calendar to set the approriate property.");
    EXPECT_TRUE(calendar->DayHeaderFont()->Style().Contains(fsBold));
    EXPECT_EQ(calendar->SelectedDayFont()->Color(), clWhite);
    // The calendar-options date edit and the demo calendar start on the same date.
    EXPECT_EQ(window.Find<TKalendo>("Kalendo_CalendarOptions")->Date(), calendar->Date());
    EXPECT_EQ(list("ComboBox_DateFormat")->Text(), "Custom");
    EXPECT_EQ(list("ComboBox_CustomDateFormat")->Text(), "MMMM DD, YYYY");
    EXPECT_EQ(list("ComboBox_SelectedDayColor")->Text(), "Blue");

    // Each case pairs a list and an item with a check on the demo calendar. The weekend lists set
    // the Saturday and Sunday text colours.
    struct Case {
        const char* list;
        const char* item;
        std::function<bool()> applied;
    };
    const Case cases[] = {
        {"ComboBox_Color", "Yellow", [&] { return calendar->Color() == clYellow; }},
        {"ComboBox_StartOfWeek", "Monday", [&] { return calendar->StartOfWeek() == swMonday; }},
        {"ComboBox_DayBevel", "Lowered", [&] { return calendar->DayBevel() == bvLowered; }},
        {"ComboBox_DayBorderStyle", "Single",
         [&] { return calendar->DayBorderStyle() == bsSingle; }},
        {"ComboBox_DayColor", "Aqua", [&] { return calendar->DayColor() == clAqua; }},
        {"ComboBox_DayHeaderBevel", "None", [&] { return calendar->DayHeaderBevel() == bvNone; }},
        {"ComboBox_DayHeaderColor", "Silver",
         [&] { return calendar->DayHeaderColor() == clSilver; }},
        {"ComboBox_MonthBevel", "Raised", [&] { return calendar->MonthBevel() == bvRaised; }},
        {"ComboBox_NonMonthDaysBevel", "Lowered",
         [&] { return calendar->NonMonthDaysBevel() == bvLowered; }},
        {"ComboBox_NonMonthDaysColorBK", "White",
         [&] { return calendar->NonMonthDaysColorBK() == clWhite; }},
        {"ComboBox_NonMonthDaysColorText", "Gray",
         [&] { return calendar->NonMonthDaysColorText() == clGray; }},
        {"ComboBox_SelectedDayBevel", "None",
         [&] { return calendar->SelectedDayBevel() == bvNone; }},
        {"ComboBox_SelectedDayBorderStyle", "None",
         [&] { return calendar->SelectedDayBorderStyle() == bsNone; }},
        {"ComboBox_SelectedDayColor", "Red", [&] { return calendar->SelectedDayColor() == clRed; }},
        {"ComboBox_WeekEndColorSaturday", "Green",
         [&] { return calendar->SaturdayTextColor() == clGreen; }},
        {"ComboBox_WeekEndColorSunday", "Maroon",
         [&] { return calendar->SundayTextColor() == clMaroon; }},
    };
    // Every choice must reach the calendar inside the list's change handler.
    for (const Case& c : cases) {
        Choose(list(c.list), c.item);
        EXPECT_TRUE(c.applied()) << c.list << " " << c.item;
    }
    // Each scroll bar is paired with a pointer to the const member that reads the width it
    // controls. The call through calendar works because the demo calendar is used as a
    // TCustomCalendarEdit.
    struct Width {
        const char* bar;
        int (TCustomCalendarEdit::*read)() const;
    };
    for (const Width& w :
         {Width{"ScrollBar_DayBevel", &TCustomCalendarEdit::DayBevelWidth},
          {"ScrollBar_DayHeaderBevel", &TCustomCalendarEdit::DayHeaderBevelWidth},
          {"ScrollBar_MonthBevel", &TCustomCalendarEdit::MonthBevelWidth},
          {"ScrollBar_NonMonthDaysBevel", &TCustomCalendarEdit::NonMonthDaysBevelWidth},
          {"ScrollBar_SelectedDayBevel", &TCustomCalendarEdit::SelectedDayBevelWidth}}) {
        // Position 4 runs the bar's change handler, and the width is read back right away.
        window.Find<TScrollBar>(w.bar)->SetPosition(4);
        EXPECT_EQ((calendar->*w.read)(), 4) << w.bar;
    }
    // Each box is flipped once. The checks after the loop give the value each property must have
    // afterwards.
    for (const char* box : {"CheckBox_ShowMonthButtons", "CheckBox_ShowYearButtons",
                            "CheckBox_CalendarCtl3D", "CheckBox_NonMonthDaysVisible"}) {
        auto* check = window.Find<TCheckBox>(box);
        check->SetChecked(!check->Checked());
    }
    EXPECT_FALSE(calendar->ShowMonthButtons());
    EXPECT_FALSE(calendar->ShowYearButtons());
    EXPECT_FALSE(calendar->CalendarCtl3D());
    EXPECT_TRUE(calendar->NonMonthDays());

    // The long caption widens the calendar: its pane and the window grow with
    // it, the Close button keeps to the right edge, and the short format
    // gives the width back.
    auto* pane = window.Find<TScrollBox>("ScrollBox_CalendarOptionsLeft");
    // The window's Close button, looked up by its component name.
    auto* close = window.Find<TBitBtn>("BitBtn3");
    const int paneWidth = pane->Width(), windowWidth = window->Width();
    // The distance from the button's left edge to the window's right edge. For example, a window
    // 600 wide with the button at 520 gives 80, and after the window widens by 40 the button must
    // be at 560.
    const int closeMargin = windowWidth - close->Left();
    Choose(list("ComboBox_DateFormat"), "WindowsLong");
    EXPECT_EQ(calendar->DateFormat(), cfWindowsLong);
    EXPECT_EQ(list("ComboBox_CustomDateFormat")->Text(), FormatSettings().LongDateFormat);
    EXPECT_EQ(list("ComboBox_DateFormat")->Text(), "WindowsLong");
    // The long caption widens the calendar. The pane must fit the calendar with a margin on the
    // right equal to its left offset.
    EXPECT_GE(pane->Width(), calendar->Left() * 2 + calendar->Width());
    // The window grows by exactly the amount the pane grows.
    EXPECT_EQ(window->Width() - windowWidth, pane->Width() - paneWidth);
    EXPECT_EQ(window->Width() - close->Left(), closeMargin);
    Choose(list("ComboBox_DateFormat"), "WindowsShort");
    EXPECT_EQ(calendar->DateFormat(), cfWindowsShort);
    // The short format gives width back, but the pane never becomes narrower than it was at the
    // start or than the calendar needs.
    EXPECT_EQ(pane->Width(), std::max(paneWidth, calendar->Left() * 2 + calendar->Width()));
    // A typed caption format switches the date-format list to "Custom" and becomes the calendar's
    // caption format.
    list("ComboBox_CustomDateFormat")->SetText("DD/MM/YYYY");
    EXPECT_EQ(calendar->DateFormat(), cfCustom);
    EXPECT_EQ(list("ComboBox_DateFormat")->Text(), "Custom");
    EXPECT_EQ(calendar->CaptionFormat(), "DD/MM/YYYY");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// A colour list given a text that names no colour raises the conversion
// error and the colour stays.
TEST_F(DemoTest, KalendoRefusesAColourThatDoesNotExist) {
    ShownWindow<TForm_DatMain> window(Form);
    ASSERT_TRUE(window.Active());
    auto* colour = window.Find<TComboBox>("ComboBox_DayColor");
    const TColor before = window->DemoCalendar()->DayColor();
    // Only a drop-down style list accepts text that is not one of its items, so the text has to be
    // set this way to reach the handler.
    colour->SetStyle(csDropDown); // as if the list took typing
    // The handler raises EConvertError for the unknown name before the colour is set, so the
    // calendar keeps the colour it had.
    EXPECT_THROW(colour->SetText("Yello"), EConvertError);
    EXPECT_EQ(window->DemoCalendar()->DayColor(), before);
}

// A click on each area of the calendar opens its group: the group's button
// goes down, its panel shows under its title and the title is scrolled to
// the top of the properties; the calendar's date stays.
TEST_F(DemoTest, KalendoCalendarMapOpensTheGroupOfTheAreaClicked) {
    ShownWindow<TForm_DatMain> window(Form);
    ASSERT_TRUE(window.Active());
    window.Find<TTabbedNotebook>("TabbedNotebook_Main")->SetActivePage("Calendar Options");
    TDemoCalendarEdit* calendar = window->DemoCalendar();
    // Showing days from other months lets a March day in the first row be clicked.
    calendar->SetNonMonthDays(true);
    // With the week starting on Sunday, row 0 holds March 28 to April 3, so cell(0,1) is March 29.
    // Row 3 holds April 18 to 24, so cell(3,2) is the 20th.
    calendar->SetDate(EncodeDate(2027, 4, 14)); // April 2027 starts on a Thursday
    // The wait lets the page lay out and paint, so the rectangles read below match what the mouse
    // will hit.
    QTest::qWait(50);
    // This date is kept, and no click in the loop may change it.
    const TDateTime date = calendar->Date();
    auto* box = window.Find<TScrollBox>("ScrollBox_CalendarProperties");

    // The centre uses integer halves. A rectangle with Left 10 and width 21 gives x = 20.
    const auto centre = [](const TRect& r) {
        return QPoint(r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    };
    // Columns are counted from DaysRect's left edge and rows from GridTop. Each point is the
    // middle of its cell.
    const auto cell = [&](int row, int col) {
        return QPoint(
            calendar->DaysRect().Left + col * calendar->CellWidth() + calendar->CellWidth() / 2,
            calendar->GridTop() + row * calendar->RowHeight() + calendar->RowHeight() / 2);
    };
    const TRect header = calendar->DayHeaderRect();
    struct Case {
        const char* what;
        QPoint at;
        const char* group;
    };
    // The caption is clicked 3 pixels below its top, and Wednesday's name 5 pixels into column 3.
    // The frame is clicked one pixel inside the left edge, two above the bottom, away from every
    // cell.
    const Case cases[] = {
        {"next month button", centre(calendar->NextMonthRect()), "Button"},
        {"previous year button", centre(calendar->PrevYearRect()), "Button"},
        {"selected day", centre(calendar->SelectedDayRect()), "SelectedDay"},
        {"a day of March", cell(0, 1), "NonMonthDays"},
        {"the 20th", cell(3, 2), "Day"},
        {"caption", QPoint(centre(calendar->CaptionRect()).x(), calendar->CaptionRect().Top + 3),
         "Date"},
        {"Sunday's name", centre(calendar->SundayHeaderRect()), "WeekEndColor"},
        {"Saturday's name", centre(calendar->SaturdayHeaderRect()), "WeekEndColor"},
        {"Wednesday's name",
         QPoint(header.Left + 3 * calendar->CellWidth() + 5, centre(header).y()), "DayHeader"},
        {"the frame", QPoint(1, calendar->Height() - 2), "Month"},
    };
    for (const Case& c : cases) {
        // The click point is in the calendar widget's own coordinates.
        QTest::mouseClick(calendar->Widget(), Qt::LeftButton, {}, c.at);
        const String g = QString::fromLatin1(c.group);
        // The button, title and panel names are built from the group: for "Day" they are
        // SpeedButton_DayProperties, Panel_DayTitle and Panel_DayProperties.
        auto* button = window.Find<TSpeedButton>(("SpeedButton_" + g + "Properties").toLatin1());
        auto* title = window.Find<TPanel>(("Panel_" + g + "Title").toLatin1());
        auto* panel = window.Find<TPanel>(("Panel_" + g + "Properties").toLatin1());
        ASSERT_TRUE(button && title && panel) << c.group;
        EXPECT_TRUE(button->Down()) << c.what;
        EXPECT_TRUE(panel->Visible()) << c.what;
        // The group's panel must sit directly under its title, with no gap.
        EXPECT_EQ(panel->Top(), title->Top() + title->Height()) << c.what;
        // The title at the top, unless the range ends before (the last groups).
        if (box->VertScrollBar()->Position() < box->VertScrollBar()->MaxPosition()) {
            EXPECT_EQ(title->Top(), 0) << c.what;
        }
        EXPECT_EQ(calendar->Date(), date) << c.what << ": the click changed the date";
    }
    // The groups stand one under the other.
    int top = window.Find<TPanel>("Panel_GeneralTitle")->Top();
    // The walk follows the window's component order, so that order has to match the order of the
    // groups from top to bottom.
    for (TComponent* c : window->ComponentList()) {
        auto* panel = qobject_cast<TPanel*>(c);
        if (!panel || panel->Parent() != box || !panel->Visible()) continue;
        EXPECT_EQ(panel->Top(), top) << panel->Name().toStdString();
        top += panel->Height();
    }
}

// Each font button shows the one font dialog with the calendar's font and
// gives the calendar the font chosen, and nothing when the dialog is
// cancelled.
TEST_F(DemoTest, KalendoFontButtonsUseTheOneFontDialog) {
    ShownWindow<TForm_DatMain> window(Form);
    ASSERT_TRUE(window.Active());
    TDemoCalendarEdit* calendar = window->DemoCalendar();
    struct Case {
        const char* button;
        TFont* (TCustomCalendarEdit::*font)() const;
    };
    // Each button is paired with the calendar font it edits, read through a pointer to a const
    // member.
    for (const Case& c : {Case{"BitBtn_DateFont", &TCustomCalendarEdit::DateFont},
                          {"BitBtn_DayFont", &TCustomCalendarEdit::DayFont},
                          {"BitBtn_DayHeaderFont", &TCustomCalendarEdit::DayHeaderFont},
                          {"BitBtn_SelectedDayFont", &TCustomCalendarEdit::SelectedDayFont}}) {
        TFont* font = (calendar->*c.font)();
        // The window's one font dialog. Its font after a confirmed choice is what the calendar's
        // font must match.
        TFont* dialogFont = window.Find<TFontDialog>("FontDialog")->Font();
        const int before = font->Height();
        // Cancel runs first, so the confirming round still opens on the unchanged font, and both
        // rounds check what the dialog showed.
        for (const bool confirm : {false, true}) {
            QFont shown;
            // The answer is set up before the click, because OnClick shows the dialog modally and
            // returns only once it is closed. The poller then records the font shown, enlarges it
            // by 8 points, and accepts or rejects.
            AnswerModal([&](QWidget* modal) {
                auto* dialog = qobject_cast<QFontDialog*>(modal);
                ASSERT_TRUE(dialog);
                shown = dialog->currentFont();
                QFont bigger = shown;
                bigger.setPointSize(shown.pointSize() + 8);
                dialog->setCurrentFont(bigger);
                confirm ? dialog->accept() : dialog->reject();
            });
            // The click's handler loads the calendar font into the dialog, runs it, and copies the
            // result back only when it is accepted.
            window.Find<TControl>(c.button)->OnClick(window.get());
            // The shown QFont is converted to a TFont so its height can be compared in the same
            // units as the calendar font.
            TFont shownFont;
            shownFont.AssignQFont(shown);
            EXPECT_EQ(shownFont.Height(), before)
                << c.button << ": the dialog did not show the calendar's font";
            if (confirm) {
                EXPECT_NE(font->Height(), before) << c.button;
                EXPECT_EQ(font->Height(), dialogFont->Height()) << c.button;
                EXPECT_EQ(font->Name(), dialogFont->Name()) << c.button;
            } else {
                // A cancelled dialog must leave the height unchanged.
                EXPECT_EQ(font->Height(), before) << c.button;
            }
        }
        // The height is put back, so the calendar ends the round on the font it started with.
        font->SetHeight(before);
    }
}

// A title under the mouse turns blue on the calendar page and black again
// when the mouse leaves.
TEST_F(DemoTest, KalendoTitleUnderTheMouseTurnsBlue) {
    ShownWindow<TForm_DatMain> window(Form);
    ASSERT_TRUE(window.Active());
    window.Find<TTabbedNotebook>("TabbedNotebook_Main")->SetActivePage("Calendar Options");
    QTest::qWait(50);
    auto* button = window.Find<TSpeedButton>("SpeedButton_DayProperties");
    ASSERT_TRUE(button);
    // A point 20 by 8 pixels inside the button, changed to screen coordinates because the real
    // cursor is moved.
    const TPoint inside = button->ClientToScreen(TPoint(20, 8));
    QCursor::setPos(inside.X, inside.Y);
    // The colour changes only when the move is handled, so the check polls for up to two seconds.
    EXPECT_TRUE(Eventually([&] { return button->Font()->Color() == TColor(16711680); }));
    // Only the button under the mouse changes colour. Its neighbour stays black.
    EXPECT_EQ(window.Find<TSpeedButton>("SpeedButton_MonthProperties")->Font()->Color(), clBlack);
    // Four hundred pixels lower the cursor is off the button, and the button must go back to
    // black.
    QCursor::setPos(inside.X, inside.Y + 400);
    EXPECT_TRUE(Eventually([&] { return button->Font()->Color() == clBlack; }));
}

// The image window: its settings start as the options are, apply at once,
// and a size that is no number is refused with the conversion error.
TEST_F(DemoTest, PictoraEnlargeSettingsApplyAtOnce) {
    ShownWindow<TForm_PictoraMain> window(Form);
    ASSERT_TRUE(window.Active());
    EXPECT_EQ(window->Caption(), "Pictora");
    EXPECT_EQ(QSize(window->ClientWidth(), window->ClientHeight()), QSize(601, 438));
    auto* table = window.Find<TTable>("Table_Grid");
    ASSERT_TRUE(table && table->Active());
    // The price field shows with a leading dollar sign, which tests the window's own table and its
    // display format.
    EXPECT_TRUE(table->FieldByName("Price")->DisplayText().startsWith("$"))
        << table->FieldByName("Price")->DisplayText().toStdString();
    // These are the enlarge options that the page's settings change.
    TEnlargeOptions* options = window.Find<TPictora>("Pictora_Options")->EnlargeOptions();
    auto* method = window.Find<TComboBox>("ComboBox_EnlargeMethod");
    auto* percentage = window.Find<TScrollBar>("ScrollBar_EnlargePercentage");
    auto* width = window.Find<TEdit>("Edit_FixedWidth");
    EXPECT_EQ(options->EnlargeMethod(), ImgEnlg::emOriginalSize);
    EXPECT_EQ(method->Text(), "OriginalSize");
    // The bar and the width edit start from the values the options hold.
    EXPECT_EQ(percentage->Position(), options->EnlargePercentage());
    EXPECT_EQ(width->Text(), QString::number(options->FixedWidth()));
    EXPECT_TRUE(window.Find<TCheckBox>("CheckBox_DoubleClick")->Checked());
    EXPECT_TRUE(window.Find<TCheckBox>("CheckBox_FlyOver")->Checked());
    EXPECT_FALSE(window.Find<TCheckBox>("CheckBox_Click")->Checked());

    // Moving the bar sets the percentage and the label, and it also switches the method to
    // "Percentage".
    percentage->SetPosition(150);
    EXPECT_EQ(options->EnlargePercentage(), 150);
    EXPECT_EQ(window.Find<TLabel>("Label_Percentage")->Caption(), "150%");
    EXPECT_EQ(method->Text(), "Percentage");
    // A valid width is stored and switches the method to "Fixed".
    width->SetText("320");
    EXPECT_EQ(options->FixedWidth(), 320);
    EXPECT_EQ(options->EnlargeMethod(), ImgEnlg::emFixed);
    EXPECT_EQ(method->Text(), "Fixed");
    // The edit reports the conversion error once per change, and the size
    // and the method stay.
    for (const char* bad : {"", "12a", "abc"}) {
        Messages.clear();
        width->SetText(QString::fromLatin1(bad));
        ASSERT_EQ(Messages.size(), 1) << bad;
        EXPECT_TRUE(Messages[0].contains("valid integer") || Messages[0].contains(bad))
            << Messages[0].toStdString();
        EXPECT_EQ(options->FixedWidth(), 320) << bad;
        EXPECT_EQ(options->EnlargeMethod(), ImgEnlg::emFixed) << bad;
    }
    // Messages left from the bad inputs are cleared before the next steps.
    Messages.clear();
    Choose(method, "OriginalSize");
    EXPECT_EQ(options->EnlargeMethod(), ImgEnlg::emOriginalSize);
    Choose(window.Find<TComboBox>("ComboBox_AlignHorizontally"), "Right");
    EXPECT_EQ(options->AlignHorizontally(), ImgEnlg::daRight);
    Choose(window.Find<TComboBox>("ComboBox_AlignVertically"), "Top");
    EXPECT_EQ(options->AlignVertically(), ImgEnlg::daTop);

    // Each box is paired with the member it adds to or removes from the EnlargeWhen set.
    struct When {
        const char* box;
        ImgEnlg::TEnlargeWhen member;
    };
    for (const When& w : {When{"CheckBox_Click", ImgEnlg::ewClick},
                          {"CheckBox_DoubleClick", ImgEnlg::ewDblClick},
                          {"CheckBox_FlyOver", ImgEnlg::ewFlyOver},
                          {"CheckBox_Focus", ImgEnlg::ewFocus}}) {
        // Each box is flipped and then flipped back, so every case starts from the state shown at
        // start. Both the adding and the removing path are checked.
        auto* check = window.Find<TCheckBox>(w.box);
        const bool was = check->Checked();
        check->SetChecked(!was);
        EXPECT_EQ(options->EnlargeWhen().Contains(w.member), !was) << w.box;
        check->SetChecked(was);
        EXPECT_EQ(options->EnlargeWhen().Contains(w.member), was) << w.box;
    }
}

} // namespace
