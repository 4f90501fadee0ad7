#pragma once
// The date edit demonstration window: a property playground for the date
// edit, a calendar that is a clickable map of its own properties, and the
// data-aware date edit floating over the events grid's Date column.

#include "DemoCalendar.h"
#include "DemoWindow.h"

#include <array>

class TCheckBox;
class TComboBox;
class TFont;
class TFontDialog;
class TKalendo;
class TPanel;
class TScrollBar;
class TScrollBox;
class TSpeedButton;

class TForm_DatMain : public TDemoWindow {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TForm_DatMain(TComponent* AOwner);

    // ---- "Date Options": each applies its value to Kalendo at once.
    Q_INVOKABLE void ComboBox_AutoDropDownChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_BorderStyleChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_ButtonDisplayChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_ButtonStyleChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_ButtonCursorChange(TObject* Sender);
    Q_INVOKABLE void CheckBox_CanBeBlankClick(TObject* Sender);
    Q_INVOKABLE void CheckBox_Ctl3DClick(TObject* Sender);
    Q_INVOKABLE void ComboBox_AlignHorizontallyChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_AlignVerticallyChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_DisplayFormatChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_EditFormatChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_CustomDisplayFormatChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_CustomEditFormatChange(TObject* Sender);
    // Entry options: keywords, the calendar's Today button, the date range
    // (an empty edit sets no limit).
    Q_INVOKABLE void CheckBox_AllowKeywordsClick(TObject* Sender);
    Q_INVOKABLE void CheckBox_ShowTodayButtonClick(TObject* Sender);
    Q_INVOKABLE void Kalendo_MinDateChange(TObject* Sender);
    Q_INVOKABLE void Kalendo_MaxDateChange(TObject* Sender);

    // ---- "Calendar Options": each applies its value to the demo calendar.
    Q_INVOKABLE void ComboBox_ColorChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_StartOfWeekChange(TObject* Sender);
    Q_INVOKABLE void CheckBox_CalendarCtl3DClick(TObject* Sender);
    Q_INVOKABLE void CheckBox_ShowMonthButtonsClick(TObject* Sender);
    Q_INVOKABLE void CheckBox_ShowYearButtonsClick(TObject* Sender);
    Q_INVOKABLE void ComboBox_DateFormatChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_CustomDateFormatChange(TObject* Sender);
    Q_INVOKABLE void BitBtn_DateFontClick(TObject* Sender);
    Q_INVOKABLE void ComboBox_DayBevelChange(TObject* Sender);
    Q_INVOKABLE void ScrollBar_DayBevelChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_DayBorderStyleChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_DayColorChange(TObject* Sender);
    Q_INVOKABLE void BitBtn_DayFontClick(TObject* Sender);
    Q_INVOKABLE void ComboBox_DayHeaderBevelChange(TObject* Sender);
    Q_INVOKABLE void ScrollBar_DayHeaderBevelChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_DayHeaderColorChange(TObject* Sender);
    Q_INVOKABLE void BitBtn_DayHeaderFontClick(TObject* Sender);
    Q_INVOKABLE void ComboBox_MonthBevelChange(TObject* Sender);
    Q_INVOKABLE void ScrollBar_MonthBevelChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_NonMonthDaysBevelChange(TObject* Sender);
    Q_INVOKABLE void ScrollBar_NonMonthDaysBevelChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_NonMonthDaysColorBKChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_NonMonthDaysColorTextChange(TObject* Sender);
    Q_INVOKABLE void CheckBox_NonMonthDaysVisibleClick(TObject* Sender);
    Q_INVOKABLE void ComboBox_SelectedDayBevelChange(TObject* Sender);
    Q_INVOKABLE void ScrollBar_SelectedDayBevelChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_SelectedDayBorderStyleChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_SelectedDayColorChange(TObject* Sender);
    Q_INVOKABLE void BitBtn_SelectedDayFontClick(TObject* Sender);
    Q_INVOKABLE void ComboBox_WeekEndColorSaturdayChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_WeekEndColorSundayChange(TObject* Sender);

    // ---- The group titles: each shows or keeps its properties panel.
    Q_INVOKABLE void SpeedButton_GeneralPropertiesClick(TObject* Sender);
    Q_INVOKABLE void SpeedButton_ButtonPropertiesClick(TObject* Sender);
    Q_INVOKABLE void SpeedButton_DatePropertiesClick(TObject* Sender);
    Q_INVOKABLE void SpeedButton_DayPropertiesClick(TObject* Sender);
    Q_INVOKABLE void SpeedButton_DayHeaderPropertiesClick(TObject* Sender);
    Q_INVOKABLE void SpeedButton_MonthPropertiesClick(TObject* Sender);
    Q_INVOKABLE void SpeedButton_NonMonthDaysPropertiesClick(TObject* Sender);
    Q_INVOKABLE void SpeedButton_SelectedDayPropertiesClick(TObject* Sender);
    Q_INVOKABLE void SpeedButton_WeekEndColorPropertiesClick(TObject* Sender);

    // Every 200 ms on the calendar page: the title under the mouse is blue.
    Q_INVOKABLE void Timer1Timer(TObject* Sender);

    TDemoCalendarEdit* DemoCalendar() const { return FCalendar; }
    // The group a click on the calendar opened: its button goes down, its
    // panel shows, and its title scrolls to the top of the properties.
    void OpenGroup(TCalendarArea area);
    // The scroll range: the box's height plus every visible panel but the
    // weekend group's, so that any title can reach the top.
    void UpdateScrollRange();

protected:
    std::vector<TDataSet*> Datasets() const override;
    void SetUp() override;

private:
    struct Group {
        TPanel* Title;
        TSpeedButton* Button;
        TPanel* Properties;
    };
    void CreateDemoCalendar();
    void FitCalendarPane();
    int FCalendarPaneWidth = 0; // the left pane's width in the form resource
    void ShowDateOptions();
    void ShowCalendarOptions();
    void ShowEditFormats();
    // The title handler of a group.
    void TitleClick(TCalendarArea area);
    // Titles and open panels stand one under the other, in group order.
    void StackGroups();
    // The font dialog over `font`; the font changes only when confirmed.
    void EditFont(TFont* font);
    // Items and handlers shared by the lists.
    int Choice(const char* combo) const;
    TColor ChosenColor(const char* combo) const;
    int Position(const char* scrollBar) const;
    bool IsChecked(const char* checkBox) const;
    void ShowColor(const char* combo, TColor color);
    void ShowCursor(const char* combo, TCursor cursor);
    void SetChoice(const char* combo, int index);
    void SetText(const char* combo, const String& text);

    TKalendo* FKalendo = nullptr;
    TKalendo* FCalendarKalendo = nullptr;
    TDemoCalendarEdit* FCalendar = nullptr;
    TScrollBox* FProperties = nullptr;
    TFontDialog* FFontDialog = nullptr;
    std::array<Group, 9> FGroups{};
    // Set while the window shows values, so that showing one does not apply it.
    bool FShowing = false;
};
