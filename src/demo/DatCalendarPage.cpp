// The "Calendar Options" page of the date window: the demo calendar, its
// nine property groups and the settings that apply to it at once.
#include "Datdmfrm.h"

#include "Button.h"
#include "CheckBox.h"
#include "ComboBox.h"
#include "DatEdit.h"
#include "DateTime.h"
#include "DemoSupport.h"
#include "Dialogs.h"
#include "Graphics.h"
#include "Label.h"
#include "Panel.h"
#include "ScopedChange.h"
#include "ScrollBar.h"
#include "ScrollBox.h"
#include "SpeedButton.h"
#include "TabbedNotebook.h"
#include "WinApi.h"

namespace {

// The notebook page of the calendar settings; the title timer works there only.
constexpr int kCalendarPage = 2;
// The caption colour of the title under the mouse.
constexpr TColor kHoverBlue = TColor(16711680);

// The date-format list names the formats in this order.
const TDateFormat kListedDateFormats[] = {cfCustom, cfWindowsShort, cfWindowsLong};

int ListedDateFormat(TDateFormat format) {
    // 3 is the count of kListedDateFormats. The function gives the list position of a format, or
    // -1 for one the list does not name.
    for (int i = 0; i < 3; ++i)
        if (kListedDateFormats[i] == format) return i;
    return -1;
}

} // namespace

void TForm_DatMain::CreateDemoCalendar() {
    FCalendar = new TDemoCalendarEdit(this);
    FCalendar->SetName(QStringLiteral("DemoCalendar"));
    // The calendar's date is mirrored into the disabled edit above it.
    FCalendar->OnChange = [this](TObject*) { FCalendarKalendo->SetDate(FCalendar->Date()); };
    FCalendar->SetCustomDateFormat(QStringLiteral("MMMM DD, YYYY"));
    FCalendar->SetParent(Required<TScrollBox>("ScrollBox_CalendarOptionsLeft"));
    FCalendar->SetLeft(FCalendarKalendo->Left());
    // The calendar sits at the edit's left, one pixel below its bottom edge.
    FCalendar->SetTop(FCalendarKalendo->Top() + FCalendarKalendo->Height() + 1);
    FCalendar->SetDate(::Date());
    FCalendar->SetHint(
        QStringLiteral("Press on an area of the calendar to set the approriate property."));
    FCalendar->SetShowHint(true);
    // The four fonts start from FKalendo's font; the bold header and the white selected day are
    // applied afterwards, so they come on top of it.
    TFont* font = FKalendo->Font();
    FCalendar->SetDayFont(font);
    FCalendar->SetDateFont(font);
    FCalendar->SetDayHeaderFont(font);
    FCalendar->DayHeaderFont()->SetStyle(TFontStyles{fsBold});
    FCalendar->SetSelectedDayFont(font);
    FCalendar->SelectedDayFont()->SetColor(clWhite);
    FCalendar->SetCursor(crHand);
    // Pressing an area of the calendar opens and scrolls to the matching property group.
    FCalendar->OnAreaClick = [this](TCalendarArea area) { OpenGroup(area); };
    // Later size changes refit the pane; the first fit is done directly after Relayout.
    FCalendar->OnSizeChanged = [this] { FitCalendarPane(); };
    FCalendar->Relayout();
    FitCalendarPane();
}

// The left pane is as wide as the calendar needs, never narrower than the
// form resource made it, and the window grows and shrinks with it: a long
// date caption ("WindowsLong") never cuts the calendar or brings a scroll bar.
void TForm_DatMain::FitCalendarPane() {
    auto* pane = Required<TScrollBox>("ScrollBox_CalendarOptionsLeft");
    // The pane's first width is captured once as the minimum; zero means not yet captured.
    if (!FCalendarPaneWidth) FCalendarPaneWidth = pane->Width();
    // The pane width is the calendar plus an equal margin on each side, but never less than the
    // first width. Example: first width 200 and a calendar at Left 8 with Width 250 give 266, so
    // growth is 66; the window and the Close button move 66 to the right, and a later shrink back
    // to 200 gives a growth of -66.
    const int wanted = std::max(FCalendarPaneWidth, 2 * FCalendar->Left() + FCalendar->Width());
    if (const int growth = wanted - pane->Width()) {
        SetWidth(Width() + growth);
        pane->SetWidth(wanted);
        // The Close button keeps to the window's right edge.
        auto* close = Required<TBitBtn>("BitBtn3");
        close->SetLeft(close->Left() + growth);
    }
    // The disabled edit above the calendar lines up with it.
    FCalendarKalendo->SetWidth(FCalendar->Width());
    // The note about the map stands under the calendar.
    auto* note = Required<TLabel>("Label_CalendarHint");
    note->SetTop(FCalendar->Top() + FCalendar->Height() + 10);
}

void TForm_DatMain::ShowCalendarOptions() {
    // FShowing is true for this scope, so the change handlers that test it do not write the shown
    // values back into the calendar; the old value returns on exit.
    const TScopedChange showing(FShowing, true);
    TDemoCalendarEdit* c = FCalendar;
    ShowColor("ComboBox_Color", c->Color());
    SetChoice("ComboBox_StartOfWeek", int(c->StartOfWeek()));
    Required<TCheckBox>("CheckBox_CalendarCtl3D")->SetChecked(c->CalendarCtl3D());
    Required<TCheckBox>("CheckBox_ShowMonthButtons")->SetChecked(c->ShowMonthButtons());
    Required<TCheckBox>("CheckBox_ShowYearButtons")->SetChecked(c->ShowYearButtons());
    // A format the list does not name passes -1.
    SetChoice("ComboBox_DateFormat", ListedDateFormat(c->DateFormat()));
    SetText("ComboBox_CustomDateFormat", c->CaptionFormat());
    SetChoice("ComboBox_DayBevel", int(c->DayBevel()));
    Required<TScrollBar>("ScrollBar_DayBevel")->SetPosition(c->DayBevelWidth());
    SetChoice("ComboBox_DayBorderStyle", int(c->DayBorderStyle()));
    ShowColor("ComboBox_DayColor", c->DayColor());
    SetChoice("ComboBox_DayHeaderBevel", int(c->DayHeaderBevel()));
    Required<TScrollBar>("ScrollBar_DayHeaderBevel")->SetPosition(c->DayHeaderBevelWidth());
    ShowColor("ComboBox_DayHeaderColor", c->DayHeaderColor());
    SetChoice("ComboBox_MonthBevel", int(c->MonthBevel()));
    Required<TScrollBar>("ScrollBar_MonthBevel")->SetPosition(c->MonthBevelWidth());
    SetChoice("ComboBox_NonMonthDaysBevel", int(c->NonMonthDaysBevel()));
    Required<TScrollBar>("ScrollBar_NonMonthDaysBevel")->SetPosition(c->NonMonthDaysBevelWidth());
    ShowColor("ComboBox_NonMonthDaysColorBK", c->NonMonthDaysColorBK());
    ShowColor("ComboBox_NonMonthDaysColorText", c->NonMonthDaysColorText());
    Required<TCheckBox>("CheckBox_NonMonthDaysVisible")->SetChecked(c->NonMonthDays());
    SetChoice("ComboBox_SelectedDayBevel", int(c->SelectedDayBevel()));
    Required<TScrollBar>("ScrollBar_SelectedDayBevel")->SetPosition(c->SelectedDayBevelWidth());
    SetChoice("ComboBox_SelectedDayBorderStyle", int(c->SelectedDayBorderStyle()));
    ShowColor("ComboBox_SelectedDayColor", c->SelectedDayColor());
    ShowColor("ComboBox_WeekEndColorSaturday", c->SaturdayTextColor());
    ShowColor("ComboBox_WeekEndColorSunday", c->SundayTextColor());
}

// ---- Settings -----------------------------------------------------------------------

void TForm_DatMain::EditFont(TFont* font) {
    // The dialog opens on the current font, and the font changes only when the dialog is
    // confirmed.
    FFontDialog->Font()->Assign(font);
    if (FFontDialog->Execute()) font->Assign(FFontDialog->Font());
}

void TForm_DatMain::ComboBox_ColorChange(TObject*) {
    if (!FShowing) FCalendar->SetColor(ChosenColor("ComboBox_Color"));
}

void TForm_DatMain::ComboBox_StartOfWeekChange(TObject*) {
    // A negative choice means no item is selected, so nothing is set.
    if (FShowing || Choice("ComboBox_StartOfWeek") < 0) return;
    FCalendar->SetStartOfWeek(TStartOfWeek(Choice("ComboBox_StartOfWeek")));
}

void TForm_DatMain::CheckBox_CalendarCtl3DClick(TObject*) {
    FCalendar->SetCalendarCtl3D(IsChecked("CheckBox_CalendarCtl3D"));
}

void TForm_DatMain::CheckBox_ShowMonthButtonsClick(TObject*) {
    FCalendar->SetShowMonthButtons(IsChecked("CheckBox_ShowMonthButtons"));
}

void TForm_DatMain::CheckBox_ShowYearButtonsClick(TObject*) {
    FCalendar->SetShowYearButtons(IsChecked("CheckBox_ShowYearButtons"));
}

// The list's items are not in the order of the format's values: the item
// chosen is read by its text, and the list shows the format by its text.
void TForm_DatMain::ComboBox_DateFormatChange(TObject*) {
    if (FShowing) return;
    const String text = Required<TComboBox>("ComboBox_DateFormat")->Text();
    // Any text other than "Custom" or "WindowsLong" gives cfWindowsShort; the custom-format box
    // then shows the caption format the calendar uses now.
    FCalendar->SetDateFormat(text == QLatin1String("Custom")        ? cfCustom
                             : text == QLatin1String("WindowsLong") ? cfWindowsLong
                                                                    : cfWindowsShort);
    SetText("ComboBox_CustomDateFormat", FCalendar->CaptionFormat());
}

void TForm_DatMain::ComboBox_CustomDateFormatChange(TObject*) {
    if (FShowing) return;
    FCalendar->SetCustomDateFormat(Required<TComboBox>("ComboBox_CustomDateFormat")->Text());
    // After a format is typed, the format list selects the calendar's resulting format, or -1 when
    // the list does not name it.
    SetChoice("ComboBox_DateFormat", ListedDateFormat(FCalendar->DateFormat()));
}

void TForm_DatMain::BitBtn_DateFontClick(TObject*) {
    EditFont(FCalendar->DateFont());
}

void TForm_DatMain::ComboBox_DayBevelChange(TObject*) {
    if (!FShowing && Choice("ComboBox_DayBevel") >= 0)
        FCalendar->SetDayBevel(TPanelBevel(Choice("ComboBox_DayBevel")));
}

void TForm_DatMain::ScrollBar_DayBevelChange(TObject*) {
    // The scroll bar's position is used directly as the bevel width.
    FCalendar->SetDayBevelWidth(Position("ScrollBar_DayBevel"));
}

void TForm_DatMain::ComboBox_DayBorderStyleChange(TObject*) {
    if (!FShowing && Choice("ComboBox_DayBorderStyle") >= 0)
        FCalendar->SetDayBorderStyle(TBorderStyle(Choice("ComboBox_DayBorderStyle")));
}

void TForm_DatMain::ComboBox_DayColorChange(TObject*) {
    if (!FShowing) FCalendar->SetDayColor(ChosenColor("ComboBox_DayColor"));
}

void TForm_DatMain::BitBtn_DayFontClick(TObject*) {
    EditFont(FCalendar->DayFont());
}

void TForm_DatMain::ComboBox_DayHeaderBevelChange(TObject*) {
    if (!FShowing && Choice("ComboBox_DayHeaderBevel") >= 0)
        FCalendar->SetDayHeaderBevel(TPanelBevel(Choice("ComboBox_DayHeaderBevel")));
}

void TForm_DatMain::ScrollBar_DayHeaderBevelChange(TObject*) {
    FCalendar->SetDayHeaderBevelWidth(Position("ScrollBar_DayHeaderBevel"));
}

void TForm_DatMain::ComboBox_DayHeaderColorChange(TObject*) {
    if (!FShowing) FCalendar->SetDayHeaderColor(ChosenColor("ComboBox_DayHeaderColor"));
}

void TForm_DatMain::BitBtn_DayHeaderFontClick(TObject*) {
    EditFont(FCalendar->DayHeaderFont());
}

void TForm_DatMain::ComboBox_MonthBevelChange(TObject*) {
    if (!FShowing && Choice("ComboBox_MonthBevel") >= 0)
        FCalendar->SetMonthBevel(TPanelBevel(Choice("ComboBox_MonthBevel")));
}

void TForm_DatMain::ScrollBar_MonthBevelChange(TObject*) {
    FCalendar->SetMonthBevelWidth(Position("ScrollBar_MonthBevel"));
}

void TForm_DatMain::ComboBox_NonMonthDaysBevelChange(TObject*) {
    if (!FShowing && Choice("ComboBox_NonMonthDaysBevel") >= 0)
        FCalendar->SetNonMonthDaysBevel(TPanelBevel(Choice("ComboBox_NonMonthDaysBevel")));
}

void TForm_DatMain::ScrollBar_NonMonthDaysBevelChange(TObject*) {
    FCalendar->SetNonMonthDaysBevelWidth(Position("ScrollBar_NonMonthDaysBevel"));
}

void TForm_DatMain::ComboBox_NonMonthDaysColorBKChange(TObject*) {
    if (!FShowing) FCalendar->SetNonMonthDaysColorBK(ChosenColor("ComboBox_NonMonthDaysColorBK"));
}

void TForm_DatMain::ComboBox_NonMonthDaysColorTextChange(TObject*) {
    if (!FShowing)
        FCalendar->SetNonMonthDaysColorText(ChosenColor("ComboBox_NonMonthDaysColorText"));
}

void TForm_DatMain::CheckBox_NonMonthDaysVisibleClick(TObject*) {
    FCalendar->SetNonMonthDays(IsChecked("CheckBox_NonMonthDaysVisible"));
}

void TForm_DatMain::ComboBox_SelectedDayBevelChange(TObject*) {
    if (!FShowing && Choice("ComboBox_SelectedDayBevel") >= 0)
        FCalendar->SetSelectedDayBevel(TPanelBevel(Choice("ComboBox_SelectedDayBevel")));
}

void TForm_DatMain::ScrollBar_SelectedDayBevelChange(TObject*) {
    FCalendar->SetSelectedDayBevelWidth(Position("ScrollBar_SelectedDayBevel"));
}

void TForm_DatMain::ComboBox_SelectedDayBorderStyleChange(TObject*) {
    if (!FShowing && Choice("ComboBox_SelectedDayBorderStyle") >= 0)
        FCalendar->SetSelectedDayBorderStyle(
            TBorderStyle(Choice("ComboBox_SelectedDayBorderStyle")));
}

void TForm_DatMain::ComboBox_SelectedDayColorChange(TObject*) {
    if (!FShowing) FCalendar->SetSelectedDayColor(ChosenColor("ComboBox_SelectedDayColor"));
}

void TForm_DatMain::BitBtn_SelectedDayFontClick(TObject*) {
    EditFont(FCalendar->SelectedDayFont());
}

void TForm_DatMain::ComboBox_WeekEndColorSaturdayChange(TObject*) {
    if (!FShowing) FCalendar->SetSaturdayTextColor(ChosenColor("ComboBox_WeekEndColorSaturday"));
}

void TForm_DatMain::ComboBox_WeekEndColorSundayChange(TObject*) {
    if (!FShowing) FCalendar->SetSundayTextColor(ChosenColor("ComboBox_WeekEndColorSunday"));
}

// ---- The groups ---------------------------------------------------------------------

void TForm_DatMain::StackGroups() {
    // Stacking starts at minus the scroll position, so titles are placed in scrolled coordinates.
    // Every title takes its height, but a property panel takes space only while it is visible.
    int top = -FProperties->VertScrollBar()->Position();
    for (const Group& g : FGroups) {
        g.Title->SetTop(top);
        top += g.Title->Height();
        if (!g.Properties->Visible()) continue;
        g.Properties->SetTop(top);
        top += g.Properties->Height();
    }
}

void TForm_DatMain::UpdateScrollRange() {
    // The range starts from the box's own height, and the groups' heights are added on top.
    int range = FProperties->Height();
    for (const Group& g : FGroups) {
        // The week-end colour title is not counted in the range.
        if (g.Title->Name() == QLatin1String("Panel_WeekEndColorTitle")) continue;
        range += g.Title->Height();
        if (g.Properties->Visible()) range += g.Properties->Height();
    }
    FProperties->VertScrollBar()->SetRange(range);
}

void TForm_DatMain::TitleClick(TCalendarArea area) {
    // FGroups is indexed by the area's value, so its order must follow TCalendarArea.
    const Group& g = FGroups[size_t(area)];
    // The group's panel is shown while its title button is down and hidden otherwise.
    g.Properties->SetVisible(g.Button->Down());
    g.Properties->SetTop(g.Title->Top() + g.Title->Height());
    StackGroups();
    UpdateScrollRange();
    // The title is scrolled into view first and then the panel, so a tall panel still brings its
    // title along.
    FProperties->ScrollInView(g.Title);
    FProperties->ScrollInView(g.Properties);
}

void TForm_DatMain::OpenGroup(TCalendarArea area) {
    const Group& g = FGroups[size_t(area)];
    // Forcing the button down means a click on the calendar always opens the group and never
    // closes it.
    g.Button->SetDown(true);
    TitleClick(area);
    TControlScrollBar* bar = FProperties->VertScrollBar();
    // Adding the title's top to the position brings the title to the top of the box. Example:
    // position 40 and title top 120 give 160.
    bar->SetPosition(bar->Position() + g.Title->Top());
}

void TForm_DatMain::SpeedButton_GeneralPropertiesClick(TObject*) {
    TitleClick(TCalendarArea::General);
}
void TForm_DatMain::SpeedButton_ButtonPropertiesClick(TObject*) {
    TitleClick(TCalendarArea::Button);
}
void TForm_DatMain::SpeedButton_DatePropertiesClick(TObject*) {
    TitleClick(TCalendarArea::Date);
}
void TForm_DatMain::SpeedButton_DayPropertiesClick(TObject*) {
    TitleClick(TCalendarArea::Day);
}
void TForm_DatMain::SpeedButton_DayHeaderPropertiesClick(TObject*) {
    TitleClick(TCalendarArea::DayHeader);
}
void TForm_DatMain::SpeedButton_MonthPropertiesClick(TObject*) {
    TitleClick(TCalendarArea::Month);
}
void TForm_DatMain::SpeedButton_NonMonthDaysPropertiesClick(TObject*) {
    TitleClick(TCalendarArea::NonMonthDays);
}
void TForm_DatMain::SpeedButton_SelectedDayPropertiesClick(TObject*) {
    TitleClick(TCalendarArea::SelectedDay);
}
void TForm_DatMain::SpeedButton_WeekEndColorPropertiesClick(TObject*) {
    TitleClick(TCalendarArea::WeekEndColor);
}

void TForm_DatMain::Timer1Timer(TObject*) {
    // Hover colouring runs only while the calendar page is shown.
    if (Notebook()->PageIndex() != kCalendarPage) return;
    const TPoint mouse = GetCursorPos();
    for (TComponent* c : ComponentList()) {
        auto* button = qobject_cast<TSpeedButton*>(c);
        if (!button) continue;
        // Each speed button turns blue under the mouse and black otherwise.
        const TColor wanted =
            PtInRect(button->ClientRect(), button->ScreenToClient(mouse)) ? kHoverBlue : clBlack;
        // The colour is set only when it differs, so an unchanged button is not touched on every
        // tick.
        if (button->Font()->Color() != wanted) button->Font()->SetColor(wanted);
    }
}
