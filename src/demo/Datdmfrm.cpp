/*
 * Runs a date edit demonstration window: a page that edits the date edit's properties live, and a
 * calendar page whose property groups are opened from the demo calendar. SetUp finds the controls
 * by name, fills the colour, cursor and format lists, builds the demo calendar and then shows the
 * current values. Each Change or Click handler reads one control and applies its value at once.
 * While values are being shown, FShowing is set through a scoped change, and the list handlers
 * return at once, so showing a value never applies it back.
 */
#include "Datdmfrm.h"

#include "CheckBox.h"
#include "ComboBox.h"
#include "DBTables.h"
#include "DatEdit.h"
#include "DateTime.h"
#include "DemoSupport.h"
#include "Dialogs.h"
#include "Graphics.h"
#include "Label.h"
#include "ScopedChange.h"
#include "ScrollBar.h"
#include "ScrollBox.h"
#include "SpeedButton.h"

using namespace DatEdit;

namespace {

// The preset formats of the three custom-format boxes.
const char* const kPresetFormats[] = {"MM/DD/YY",   "MM/DD/YYYY", "MMMM DD, YYYY", "MM/YY",
                                      "MMM-YYYY",   "DD-MMM-YY",  "DD-MMM-YYYY",   "DD/MM/YY",
                                      "DD/MM/YYYY", "YY/MM/DD"};

// The lists of the calendar page that hold the colour names.
const char* const kColorLists[] = {"ComboBox_Color",
                                   "ComboBox_DayColor",
                                   "ComboBox_DayHeaderColor",
                                   "ComboBox_NonMonthDaysColorBK",
                                   "ComboBox_NonMonthDaysColorText",
                                   "ComboBox_SelectedDayColor",
                                   "ComboBox_WeekEndColorSaturday",
                                   "ComboBox_WeekEndColorSunday"};

} // namespace

// The controls that the later methods fetch by name come from the "Datdmfrm" form resource loaded
// here.
TForm_DatMain::TForm_DatMain(TComponent* AOwner) : TDemoWindow(AOwner) {
    Load("Datdmfrm");
}

// The grid's table is the only dataset of this window.
std::vector<TDataSet*> TForm_DatMain::Datasets() const {
    return {Required<TTable>("Table_Grid")};
}

void TForm_DatMain::SetUp() {
    FKalendo = Required<TKalendo>("Kalendo");
    FCalendarKalendo = Required<TKalendo>("Kalendo_CalendarOptions");
    FProperties = Required<TScrollBox>("ScrollBox_CalendarProperties");
    FFontDialog = Required<TFontDialog>("FontDialog");
    // These names stand in TCalendarArea order, so FGroups[i] holds the group of the area with
    // value i; all nine entries fill the nine slots.
    static const char* const kGroups[] = {"General",      "Button",      "Date",
                                          "Day",          "DayHeader",   "Month",
                                          "NonMonthDays", "SelectedDay", "WeekEndColor"};
    for (size_t i = 0; i < FGroups.size(); ++i) {
        const String g = QString::fromLatin1(kGroups[i]);
        // For "Day" the names built are "Panel_DayTitle", "SpeedButton_DayProperties" and
        // "Panel_DayProperties".
        FGroups[i] = {
            Required<TPanel>(("Panel_" + g + "Title").toLatin1().constData()),
            Required<TSpeedButton>(("SpeedButton_" + g + "Properties").toLatin1().constData()),
            Required<TPanel>(("Panel_" + g + "Properties").toLatin1().constData())};
    }

    for (const char* list : kColorLists) {
        auto* combo = Required<TComboBox>(list);
        // Each identifier loses its first two characters, for example "clRed" becomes "Red";
        // ChosenColor and ShowColor add and strip the same prefix.
        GetColorValues([combo](const String& name) { combo->Items()->Add(name.mid(2)); });
    }
    auto* cursors = Required<TComboBox>("ComboBox_ButtonCursor");
    // Cursor identifiers lose their "cr" in the same way, and ComboBox_ButtonCursorChange puts it
    // back.
    GetCursorValues([cursors](const String& name) { cursors->Items()->Add(name.mid(2)); });
    // Each of the three custom-format boxes gets all ten preset formats as items; the user can
    // still type other formats.
    for (const char* box :
         {"ComboBox_CustomDisplayFormat", "ComboBox_CustomEditFormat", "ComboBox_CustomDateFormat"})
        for (const char* format : kPresetFormats)
            Required<TComboBox>(box)->Items()->Add(QString::fromLatin1(format));

    // The calendar must exist before its date is copied to the calendar-options edit and before
    // the calendar options are shown.
    CreateDemoCalendar();
    FCalendarKalendo->SetDate(FCalendar->Date());
    UpdateScrollRange();
    ShowDateOptions();
    ShowCalendarOptions();
    // The date edit starts on today's date.
    FKalendo->SetDate(::Date());
}

// ---- Showing the values ------------------------------------------------------------

int TForm_DatMain::Choice(const char* combo) const {
    // This is -1 when no item is selected, which the Change handlers treat as nothing to apply.
    return Required<TComboBox>(combo)->ItemIndex();
}

// A colour list names the colour without its "cl"; a text that is no
// colour's name raises the conversion error and nothing changes.
TColor TForm_DatMain::ChosenColor(const char* combo) const {
    return StringToColor(QStringLiteral("cl") + Required<TComboBox>(combo)->Text());
}

int TForm_DatMain::Position(const char* scrollBar) const {
    return Required<TScrollBar>(scrollBar)->Position();
}

bool TForm_DatMain::IsChecked(const char* checkBox) const {
    return Required<TCheckBox>(checkBox)->Checked();
}

void TForm_DatMain::SetChoice(const char* combo, int index) {
    // FShowing stays true while the index changes, so the list's own Change handler returns
    // instead of applying the value back.
    const TScopedChange showing(FShowing, true);
    Required<TComboBox>(combo)->SetItemIndex(index);
}

void TForm_DatMain::SetText(const char* combo, const String& text) {
    const TScopedChange showing(FShowing, true);
    Required<TComboBox>(combo)->SetText(text);
}

// No item is selected for a colour without a name.
void TForm_DatMain::ShowColor(const char* combo, TColor color) {
    String ident;
    auto* list = Required<TComboBox>(combo);
    // For example, a colour whose identifier is "clNavy" selects the item "Navy". An identifier
    // that is missing from the list also gives -1 from IndexOf.
    SetChoice(combo, ColorToIdent(color, ident) ? list->Items()->IndexOf(ident.mid(2)) : -1);
}

void TForm_DatMain::ShowCursor(const char* combo, TCursor cursor) {
    String ident;
    auto* list = Required<TComboBox>(combo);
    SetChoice(combo, CursorToIdent(cursor, ident) ? list->Items()->IndexOf(ident.mid(2)) : -1);
}

void TForm_DatMain::ShowDateOptions() {
    // The outer scope keeps FShowing set for the whole batch, including the check boxes, whose
    // setters are not wrapped.
    const TScopedChange showing(FShowing, true);
    // Each enumeration is shown by its value used as the item index, so the items of these lists
    // must stand in the enumeration's order. The handlers convert back the same way.
    SetChoice("ComboBox_AutoDropDown", int(FKalendo->AutoDropDown()));
    SetChoice("ComboBox_BorderStyle", int(FKalendo->BorderStyle()));
    SetChoice("ComboBox_ButtonDisplay", int(FKalendo->ButtonDisplay()));
    SetChoice("ComboBox_ButtonStyle", int(FKalendo->ButtonStyle()));
    ShowCursor("ComboBox_ButtonCursor", FKalendo->ButtonCursor());
    Required<TCheckBox>("CheckBox_CanBeBlank")->SetChecked(FKalendo->CanBeBlank());
    Required<TCheckBox>("CheckBox_AllowKeywords")->SetChecked(FKalendo->AllowKeywords());
    Required<TCheckBox>("CheckBox_ShowTodayButton")
        ->SetChecked(FKalendo->CalendarOptions()->ShowTodayButton());
    Required<TCheckBox>("CheckBox_Ctl3D")->SetChecked(FKalendo->Ctl3D());
    SetChoice("ComboBox_AlignHorizontally", int(FKalendo->CalendarOptions()->AlignHorizontally()));
    SetChoice("ComboBox_AlignVertically", int(FKalendo->CalendarOptions()->AlignVertically()));
    SetChoice("ComboBox_DisplayFormat", int(FKalendo->DisplayFormat()));
    SetChoice("ComboBox_EditFormat", int(FKalendo->EditFormat()));
    ShowEditFormats();
}

// The two custom-format boxes show the formats in effect, as read back.
void TForm_DatMain::ShowEditFormats() {
    SetText("ComboBox_CustomEditFormat", FKalendo->GetCustomEditFormat());
    SetText("ComboBox_CustomDisplayFormat", FKalendo->GetCustomDisplayFormat());
}

// ---- "Date Options" ----------------------------------------------------------------

void TForm_DatMain::ComboBox_AutoDropDownChange(TObject*) {
    // An index below zero means the list matches no item, so no enumeration value is made from it.
    if (FShowing || Choice("ComboBox_AutoDropDown") < 0) return;
    FKalendo->SetAutoDropDown(TAutoDropDown(Choice("ComboBox_AutoDropDown")));
}

void TForm_DatMain::ComboBox_BorderStyleChange(TObject*) {
    if (FShowing || Choice("ComboBox_BorderStyle") < 0) return;
    FKalendo->SetBorderStyle(TBorderStyle(Choice("ComboBox_BorderStyle")));
}

void TForm_DatMain::ComboBox_ButtonDisplayChange(TObject*) {
    if (FShowing || Choice("ComboBox_ButtonDisplay") < 0) return;
    FKalendo->SetButtonDisplay(TButtonDisplay(Choice("ComboBox_ButtonDisplay")));
}

void TForm_DatMain::ComboBox_ButtonStyleChange(TObject*) {
    if (FShowing || Choice("ComboBox_ButtonStyle") < 0) return;
    FKalendo->SetButtonStyle(TDropDownButtonStyle(Choice("ComboBox_ButtonStyle")));
}

void TForm_DatMain::ComboBox_ButtonCursorChange(TObject*) {
    // For example, the item "Default" is applied as the cursor named "crDefault".
    if (FShowing) return;
    FKalendo->SetButtonCursor(StringToCursor(QStringLiteral("cr") +
                                             Required<TComboBox>("ComboBox_ButtonCursor")->Text()));
}

void TForm_DatMain::CheckBox_AllowKeywordsClick(TObject*) {
    FKalendo->SetAllowKeywords(IsChecked("CheckBox_AllowKeywords"));
}

void TForm_DatMain::CheckBox_ShowTodayButtonClick(TObject*) {
    FKalendo->CalendarOptions()->SetShowTodayButton(IsChecked("CheckBox_ShowTodayButton"));
}

namespace {
// The limit a range edit sets: its date, or none while it is blank or shows
// no whole date.
TDateTime LimitOf(TKalendo* edit) {
    // A zero date is the "no limit" value. A blank edit gives zero, and so does a date that does
    // not exist, such as month 2, day 30.
    if (edit->Blank() || !IsValidDate(edit->Year(), edit->Month(), edit->Day())) return 0;
    return EncodeDate(edit->Year(), edit->Month(), edit->Day());
}
} // namespace

void TForm_DatMain::Kalendo_MinDateChange(TObject* Sender) {
    // Sender is cast unchecked, so this handler may only be wired to a TKalendo, the edit that
    // holds the range limit.
    FKalendo->SetMinDate(LimitOf(static_cast<TKalendo*>(Sender)));
}

void TForm_DatMain::Kalendo_MaxDateChange(TObject* Sender) {
    FKalendo->SetMaxDate(LimitOf(static_cast<TKalendo*>(Sender)));
}

void TForm_DatMain::CheckBox_CanBeBlankClick(TObject*) {
    FKalendo->SetCanBeBlank(IsChecked("CheckBox_CanBeBlank"));
}

void TForm_DatMain::CheckBox_Ctl3DClick(TObject*) {
    FKalendo->SetCtl3D(IsChecked("CheckBox_Ctl3D"));
}

void TForm_DatMain::ComboBox_AlignHorizontallyChange(TObject*) {
    if (FShowing || Choice("ComboBox_AlignHorizontally") < 0) return;
    FKalendo->CalendarOptions()->SetAlignHorizontally(
        TDropDownAlignHorizontally(Choice("ComboBox_AlignHorizontally")));
}

void TForm_DatMain::ComboBox_AlignVerticallyChange(TObject*) {
    if (FShowing || Choice("ComboBox_AlignVertically") < 0) return;
    FKalendo->CalendarOptions()->SetAlignVertically(
        TDropDownAlignVertically(Choice("ComboBox_AlignVertically")));
}

void TForm_DatMain::ComboBox_DisplayFormatChange(TObject*) {
    if (FShowing || Choice("ComboBox_DisplayFormat") < 0) return;
    FKalendo->SetDisplayFormat(TDisplayFormat(Choice("ComboBox_DisplayFormat")));
    // After a preset is picked, the custom box shows the pattern that the preset stands for, as
    // read back from the date edit.
    SetText("ComboBox_CustomDisplayFormat", FKalendo->GetCustomDisplayFormat());
}

void TForm_DatMain::ComboBox_EditFormatChange(TObject*) {
    if (FShowing || Choice("ComboBox_EditFormat") < 0) return;
    // A new edit format can change both custom formats, so both boxes are shown again.
    FKalendo->SetEditFormat(TEditFormat(Choice("ComboBox_EditFormat")));
    ShowEditFormats();
}

// A typed format goes to the date edit as it stands, keystroke by
// keystroke; the lists then show that the format is now a custom one.
void TForm_DatMain::ComboBox_CustomDisplayFormatChange(TObject*) {
    if (FShowing) return;
    FKalendo->SetCustomDisplayFormat(Required<TComboBox>("ComboBox_CustomDisplayFormat")->Text());
    // Setting the list under FShowing keeps its handler from applying a preset over the format
    // just typed.
    SetChoice("ComboBox_DisplayFormat", int(FKalendo->DisplayFormat()));
}

void TForm_DatMain::ComboBox_CustomEditFormatChange(TObject*) {
    if (FShowing) return;
    FKalendo->SetCustomEditFormat(Required<TComboBox>("ComboBox_CustomEditFormat")->Text());
    SetChoice("ComboBox_EditFormat", int(FKalendo->EditFormat()));
    // The display format read back can change with the edit format, so its box is shown again too.
    SetText("ComboBox_CustomDisplayFormat", FKalendo->GetCustomDisplayFormat());
}
