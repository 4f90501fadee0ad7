#pragma once
/// @file
/// The date edit: a single-line edit for one date, edited field by field
/// under its edit format while it has the focus and shown in its display
/// format otherwise, with a drawn button that drops a month calendar down
/// below or above it. TCalendarOptions holds the drop-down's looks and place;
/// TKalendo publishes the control's properties.

#include "ButtonEdit.h"
#include "DatCal.h"
#include "DatGrid.h"
#include "Forms.h"

#include <functional>
#include <memory>

namespace DatEdit {
Q_NAMESPACE
enum TAutoDropDown { adNever, adFocused, adChanged };
Q_ENUM_NS(TAutoDropDown)
enum TDropDownAlignHorizontally { daLeft, daRight };
Q_ENUM_NS(TDropDownAlignHorizontally)
enum TDropDownAlignVertically { daTop, daBottom };
Q_ENUM_NS(TDropDownAlignVertically)
enum TDropDownState { dsChanged, dsFocused, dsUser };
Q_ENUM_NS(TDropDownState)
enum TButtonDisplay { bdNever, bdAlways, bdFocused };
Q_ENUM_NS(TButtonDisplay)
enum TDropDownButtonStyle { bsCalendar, bsComboAuto, bsComboNew, bsComboOld, bsCustom };
Q_ENUM_NS(TDropDownButtonStyle)
enum TDisplayFormat { dfCustom, dfEditFormat, dfWindowsLong, dfWindowsShort };
Q_ENUM_NS(TDisplayFormat)
enum TEditFormat { efCustom, efWindowsLong, efWindowsShort };
Q_ENUM_NS(TEditFormat)
enum TBadDateAction { baRestore, baKeepFocus };
Q_ENUM_NS(TBadDateAction)
} // namespace DatEdit

/// Fires just before a closed calendar drops down, with the reason.
using TDateDropDownEvent = TEvent<TObject*, DatEdit::TDropDownState>;
/// Fires once when the focus leaves with parts that form no date; the
/// handler may set the action to baKeepFocus to send the user back.
using TBadDateEvent = TEvent<TObject*, DatEdit::TBadDateAction&>;

class TCustomKalendo;
class TDropDownCalendar;

// ---- TCalendarOptions -----------------------------------------------------------------

/// The drop-down calendar's looks and where it opens. The options hold the
/// values before any calendar exists and pass each change on to an open one.
class TCalendarOptions : public TPersistent {
    Q_OBJECT
    /// Preferred horizontal placement of the calendar: its left edge on the date edit's left edge
    /// (daLeft), or right edge on right edge (daRight). Default: daLeft.
    Q_PROPERTY(DatEdit::TDropDownAlignHorizontally AlignHorizontally READ AlignHorizontally WRITE
                   SetAlignHorizontally)
    Q_CLASSINFO("default:AlignHorizontally", "daLeft")
    /// Preferred vertical placement of the calendar: below the date edit (daBottom) or above it
    /// (daTop). Default: daBottom.
    Q_PROPERTY(DatEdit::TDropDownAlignVertically AlignVertically READ AlignVertically WRITE
                   SetAlignVertically)
    Q_CLASSINFO("default:AlignVertically", "daBottom")
    /// Background colour of the calendar; setting it at run time clears ParentColor. Default:
    /// clBtnFace.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clBtnFace")
    /// Raised bevels around the calendar panel; setting it at run time clears ParentCtl3D. Default:
    /// true.
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Ctl3D", "True")
    /// Mouse cursor over the calendar. Default: crDefault.
    Q_PROPERTY(TCursor Cursor READ Cursor WRITE SetCursor)
    Q_CLASSINFO("default:Cursor", "crDefault")
    /// Format of the caption's date when DateFormat is cfCustom; setting it selects cfCustom.
    /// Starts as the locale's long date format.
    Q_PROPERTY(QString CustomDateFormat READ CustomDateFormat WRITE SetCustomDateFormat)
    /// Format of the caption's date: CustomDateFormat (cfCustom) or the locale's long or short
    /// date. Default: cfWindowsLong.
    Q_PROPERTY(DatUtil::TDateFormat DateFormat READ DateFormat WRITE SetDateFormat)
    Q_CLASSINFO("default:DateFormat", "cfWindowsLong")
    /// Font of the caption; changing it clears ParentFont.
    Q_PROPERTY(TFont* DateFont READ DateFont)
    /// Bevel inside each ordinary day cell. Default: bvNone.
    Q_PROPERTY(StdTypes::TBevelCut DayBevel READ DayBevel WRITE SetDayBevel)
    Q_CLASSINFO("default:DayBevel", "bvNone")
    /// Width of DayBevel in pixels. Default: 1.
    Q_PROPERTY(int DayBevelWidth READ DayBevelWidth WRITE SetDayBevelWidth)
    Q_CLASSINFO("default:DayBevelWidth", "1")
    /// bsSingle frames each ordinary day in the window-frame colour. Default: bsNone.
    Q_PROPERTY(
        Controls::TFormBorderStyle DayBorderStyle READ DayBorderStyle WRITE SetDayBorderStyle)
    Q_CLASSINFO("default:DayBorderStyle", "bsNone")
    /// Background colour of the ordinary days. Default: clBtnFace.
    Q_PROPERTY(TColor DayColor READ DayColor WRITE SetDayColor)
    Q_CLASSINFO("default:DayColor", "clBtnFace")
    /// Font of the day numbers; changing it clears ParentFont.
    Q_PROPERTY(TFont* DayFont READ DayFont)
    /// Bevel of the weekday header row. Default: bvRaised.
    Q_PROPERTY(StdTypes::TBevelCut DayHeaderBevel READ DayHeaderBevel WRITE SetDayHeaderBevel)
    Q_CLASSINFO("default:DayHeaderBevel", "bvRaised")
    /// Width of DayHeaderBevel in pixels. Default: 1.
    Q_PROPERTY(int DayHeaderBevelWidth READ DayHeaderBevelWidth WRITE SetDayHeaderBevelWidth)
    Q_CLASSINFO("default:DayHeaderBevelWidth", "1")
    /// Background colour of the weekday header row. Default: clBtnFace.
    Q_PROPERTY(TColor DayHeaderColor READ DayHeaderColor WRITE SetDayHeaderColor)
    Q_CLASSINFO("default:DayHeaderColor", "clBtnFace")
    /// Font of the weekday names (bold from the start); changing it clears ParentFont.
    Q_PROPERTY(TFont* DayHeaderFont READ DayHeaderFont)
    /// The calendar takes the date edit's colour instead of Color. Default: false.
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    /// The calendar takes the date edit's 3D setting instead of Ctl3D. Default: true.
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
    /// The calendar's four fonts take the date edit's font (the header bold, the selected day
    /// white). Default: true.
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    /// Bevel around the day grid. Default: bvNone.
    Q_PROPERTY(StdTypes::TBevelCut MonthBevel READ MonthBevel WRITE SetMonthBevel)
    Q_CLASSINFO("default:MonthBevel", "bvNone")
    /// Width of MonthBevel in pixels. Default: 1.
    Q_PROPERTY(int MonthBevelWidth READ MonthBevelWidth WRITE SetMonthBevelWidth)
    Q_CLASSINFO("default:MonthBevelWidth", "1")
    /// Shows the days of the previous and next month in the grid's spare cells. Default: false.
    Q_PROPERTY(bool NonMonthDays READ NonMonthDays WRITE SetNonMonthDays)
    Q_CLASSINFO("default:NonMonthDays", "False")
    /// Bevel of the previous and next month's days. Default: bvNone.
    Q_PROPERTY(
        StdTypes::TBevelCut NonMonthDaysBevel READ NonMonthDaysBevel WRITE SetNonMonthDaysBevel)
    Q_CLASSINFO("default:NonMonthDaysBevel", "bvNone")
    /// Width of NonMonthDaysBevel in pixels. Default: 1.
    Q_PROPERTY(
        int NonMonthDaysBevelWidth READ NonMonthDaysBevelWidth WRITE SetNonMonthDaysBevelWidth)
    Q_CLASSINFO("default:NonMonthDaysBevelWidth", "1")
    /// Background colour of the previous and next month's days. Default: clBtnFace.
    Q_PROPERTY(TColor NonMonthDaysColorBK READ NonMonthDaysColorBK WRITE SetNonMonthDaysColorBK)
    Q_CLASSINFO("default:NonMonthDaysColorBK", "clBtnFace")
    /// Text colour of the previous and next month's days. Default: clBlack.
    Q_PROPERTY(
        TColor NonMonthDaysColorText READ NonMonthDaysColorText WRITE SetNonMonthDaysColorText)
    Q_CLASSINFO("default:NonMonthDaysColorText", "clBlack")
    /// Text colour of Saturday's name and day numbers. Default: clBlack.
    Q_PROPERTY(TColor SaturdayTextColor READ SaturdayTextColor WRITE SetSaturdayTextColor)
    Q_CLASSINFO("default:SaturdayTextColor", "clBlack")
    /// Bevel of the selected day. Default: bvRaised.
    Q_PROPERTY(StdTypes::TBevelCut SelectedDayBevel READ SelectedDayBevel WRITE SetSelectedDayBevel)
    Q_CLASSINFO("default:SelectedDayBevel", "bvRaised")
    /// Width of SelectedDayBevel in pixels. Default: 1.
    Q_PROPERTY(int SelectedDayBevelWidth READ SelectedDayBevelWidth WRITE SetSelectedDayBevelWidth)
    Q_CLASSINFO("default:SelectedDayBevelWidth", "1")
    /// bsSingle frames the selected day in the window-frame colour. Default: bsSingle.
    Q_PROPERTY(Controls::TFormBorderStyle SelectedDayBorderStyle READ SelectedDayBorderStyle WRITE
                   SetSelectedDayBorderStyle)
    Q_CLASSINFO("default:SelectedDayBorderStyle", "bsSingle")
    /// Background colour of the selected day. Default: clBlue.
    Q_PROPERTY(TColor SelectedDayColor READ SelectedDayColor WRITE SetSelectedDayColor)
    Q_CLASSINFO("default:SelectedDayColor", "clBlue")
    /// Font of the selected day (white from the start); changing it clears ParentFont.
    Q_PROPERTY(TFont* SelectedDayFont READ SelectedDayFont)
    /// Shows the previous-month and next-month buttons. Default: true.
    Q_PROPERTY(bool ShowMonthButtons READ ShowMonthButtons WRITE SetShowMonthButtons)
    Q_CLASSINFO("default:ShowMonthButtons", "True")
    /// Shows the previous-year and next-year buttons. Default: true.
    Q_PROPERTY(bool ShowYearButtons READ ShowYearButtons WRITE SetShowYearButtons)
    Q_CLASSINFO("default:ShowYearButtons", "True")
    /// Weekday of the day grid's first column. Default: swSunday.
    Q_PROPERTY(DatUtil::TStartOfWeek StartOfWeek READ StartOfWeek WRITE SetStartOfWeek)
    Q_CLASSINFO("default:StartOfWeek", "swSunday")
    /// Text colour of Sunday's name and day numbers. Default: clBlack.
    Q_PROPERTY(TColor SundayTextColor READ SundayTextColor WRITE SetSundayTextColor)
    Q_CLASSINFO("default:SundayTextColor", "clBlack")
    /// Shows a Today button under the day grid that picks today's date. Default: false.
    Q_PROPERTY(bool ShowTodayButton READ ShowTodayButton WRITE SetShowTodayButton)
    Q_CLASSINFO("default:ShowTodayButton", "False")
public:
    explicit TCalendarOptions(TCustomKalendo* owner);
    ~TCalendarOptions() override;

    /// Copies every value into the owner's calendar (with its date), then
    /// refreshes the values taken from the owner.
    virtual void ApplyToCalendar();

    DatEdit::TDropDownAlignHorizontally AlignHorizontally() const { return FAlignHorizontally; }
    void SetAlignHorizontally(DatEdit::TDropDownAlignHorizontally v) { FAlignHorizontally = v; }
    DatEdit::TDropDownAlignVertically AlignVertically() const { return FAlignVertically; }
    void SetAlignVertically(DatEdit::TDropDownAlignVertically v) { FAlignVertically = v; }
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);
    /// The format the caption uses (the locale's unless DateFormat is cfCustom).
    String CustomDateFormat() const;
    void SetCustomDateFormat(const String& value);
    TDateFormat DateFormat() const { return FDateFormat; }
    void SetDateFormat(TDateFormat value);
    TFont* DateFont() const { return FDateFont.get(); }
    TFont* DayFont() const { return FDayFont.get(); }
    TFont* DayHeaderFont() const { return FDayHeaderFont.get(); }
    TFont* SelectedDayFont() const { return FSelectedDayFont.get(); }
    void SetDateFont(TFont* value) { FDateFont->Assign(value); }
    void SetDayFont(TFont* value) { FDayFont->Assign(value); }
    void SetDayHeaderFont(TFont* value) { FDayHeaderFont->Assign(value); }
    void SetSelectedDayFont(TFont* value) { FSelectedDayFont->Assign(value); }
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    bool ParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);

#define CALENDAR_OPTION(Type, Name)                                                                \
    Type Name() const {                                                                            \
        return F##Name;                                                                            \
    }                                                                                              \
    void Set##Name(Type value) {                                                                   \
        F##Name = value;                                                                           \
        if (TCustomCalendarEdit* c = Calendar()) c->Set##Name(value);                              \
    }
    CALENDAR_OPTION(TPanelBevel, DayBevel)
    CALENDAR_OPTION(int, DayBevelWidth)
    CALENDAR_OPTION(TBorderStyle, DayBorderStyle)
    CALENDAR_OPTION(TColor, DayColor)
    CALENDAR_OPTION(TPanelBevel, DayHeaderBevel)
    CALENDAR_OPTION(int, DayHeaderBevelWidth)
    CALENDAR_OPTION(TColor, DayHeaderColor)
    CALENDAR_OPTION(TPanelBevel, MonthBevel)
    CALENDAR_OPTION(int, MonthBevelWidth)
    CALENDAR_OPTION(bool, NonMonthDays)
    CALENDAR_OPTION(TPanelBevel, NonMonthDaysBevel)
    CALENDAR_OPTION(int, NonMonthDaysBevelWidth)
    CALENDAR_OPTION(TColor, NonMonthDaysColorBK)
    CALENDAR_OPTION(TColor, NonMonthDaysColorText)
    CALENDAR_OPTION(TColor, SaturdayTextColor)
    CALENDAR_OPTION(TPanelBevel, SelectedDayBevel)
    CALENDAR_OPTION(int, SelectedDayBevelWidth)
    CALENDAR_OPTION(TBorderStyle, SelectedDayBorderStyle)
    CALENDAR_OPTION(TColor, SelectedDayColor)
    CALENDAR_OPTION(bool, ShowMonthButtons)
    CALENDAR_OPTION(bool, ShowYearButtons)
    CALENDAR_OPTION(TStartOfWeek, StartOfWeek)
    CALENDAR_OPTION(TColor, SundayTextColor)
    CALENDAR_OPTION(bool, ShowTodayButton)
#undef CALENDAR_OPTION

private:
    TCustomCalendarEdit* Calendar() const;
    bool OwnerLoading() const;
    void FontChanged();
    /// The owner's font into four fonts: header bold, selected day white.
    void CopyOwnerFont(TFont* date, TFont* day, TFont* header, TFont* selected);

    TCustomKalendo* FOwner;
    DatEdit::TDropDownAlignHorizontally FAlignHorizontally = DatEdit::daLeft;
    DatEdit::TDropDownAlignVertically FAlignVertically = DatEdit::daBottom;
    TColor FColor = clBtnFace;
    bool FCtl3D = true;
    TCursor FCursor = crDefault;
    String FCustomDateFormat;
    TDateFormat FDateFormat = cfWindowsLong;
    std::unique_ptr<TFont> FDateFont, FDayFont, FDayHeaderFont, FSelectedDayFont;
    bool FParentColor = false;
    bool FParentCtl3D = true;
    bool FParentFont = true;
    TPanelBevel FDayBevel = bvNone;
    int FDayBevelWidth = 1;
    TBorderStyle FDayBorderStyle = bsNone;
    TColor FDayColor = clBtnFace;
    TPanelBevel FDayHeaderBevel = bvRaised;
    int FDayHeaderBevelWidth = 1;
    TColor FDayHeaderColor = clBtnFace;
    TPanelBevel FMonthBevel = bvNone;
    int FMonthBevelWidth = 1;
    bool FNonMonthDays = false;
    TPanelBevel FNonMonthDaysBevel = bvNone;
    int FNonMonthDaysBevelWidth = 1;
    TColor FNonMonthDaysColorBK = clBtnFace;
    TColor FNonMonthDaysColorText = clBlack;
    TColor FSaturdayTextColor = clBlack;
    TPanelBevel FSelectedDayBevel = bvRaised;
    int FSelectedDayBevelWidth = 1;
    TBorderStyle FSelectedDayBorderStyle = bsSingle;
    TColor FSelectedDayColor = TColor(16711680);
    bool FShowMonthButtons = true;
    bool FShowYearButtons = true;
    TStartOfWeek FStartOfWeek = swSunday;
    TColor FSundayTextColor = clBlack;
    bool FShowTodayButton = false;
    bool FCopyingFonts = false;
};

// ---- TCustomKalendo -------------------------------------------------------------------

/// The date edit's behaviour, published by TKalendo and TDBKalendo.
class TCustomKalendo : public TCustomButtonEdit {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomKalendo(TComponent* AOwner);
    ~TCustomKalendo() override;

    /// ---- The operations subclasses extend, in contract order
    /// (GetDisplayText, SetPaintColors, SetNormalColors, CloseUp and Undo come
    /// from TCustomButtonEdit).
    virtual String GetCustomDisplayFormat();
    virtual void SetCustomDisplayFormat(const String& value);
    virtual String GetCustomEditFormat();
    virtual void SetCustomEditFormat(const String& value);
    virtual void SaveEntryState();
    virtual void CreateCalendar();
    virtual void ShowCalendar();
    virtual void DestroyCalendar();
    virtual void UpdateDay(String& text, const String& format, uint16_t day);
    virtual void UpdateMonth(String& text, const String& format, uint16_t month);
    virtual void UpdateYear(String& text, const String& format, uint16_t year);
    virtual void SetModified(bool value);
    virtual void ClearToBlank();
    virtual void DoBadDate(DatEdit::TBadDateAction& action);
    virtual void DropDown(DatEdit::TDropDownState state);
    void CloseUp() override;
    virtual TCustomCalendarEdit* GetCalendar();
    virtual bool ButtonEnabled();
    virtual bool CanModify();
    void Undo() override;
    /// The drop-down calendar while it exists.
    TWinControl* GetDropDownControl() override;

    // ---- Date.
    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime value);
    uint16_t Day() const { return FDay; }
    uint16_t Month() const { return FMonth; }
    uint16_t Year() const { return FYear; }
    void SetDay(uint16_t value);
    void SetMonth(uint16_t value);
    void SetYear(uint16_t value);
    bool Blank() const { return FBlank; }
    void SetBlank(bool value);
    // The day "today", "+7" and the Today button count from: TodaySource
    // when set (tests pin it), else the platform's clock.
    std::function<TDateTime()> TodaySource;
    TDateTime Today() const;

    // ---- Keywords and the date range (off by default).
    // Typing over the whole text accepts "today", "tomorrow", "yesterday"
    // and "+7", "-3", "+2w", "+1m", "+1y", applied on Enter or focus exit.
    bool AllowKeywords() const { return FAllowKeywords; }
    void SetAllowKeywords(bool value);
    const TDateKeywords& Keywords() const { return FKeywords; }
    void SetKeywords(const TDateKeywords& value) { FKeywords = value; }
    // The earliest and latest date the user may enter; 0 sets no limit.
    TDateTime MinDate() const { return FMinDate; }
    void SetMinDate(TDateTime value);
    TDateTime MaxDate() const { return FMaxDate; }
    void SetMaxDate(TDateTime value);
    // Whether a day lies between MinDate and MaxDate.
    bool IsDateInRange(uint16_t year, uint16_t month, uint16_t day) const;
    // The message shown for a date outside the range.
    String RangeMessage() const;
    // Typed text that is becoming a keyword or relative entry.
    bool KeywordEntry() const { return FKeywordEntry; }

    bool HasMonthField() const { return FHasMonthField; }
    bool HasDayField() const { return FHasDayField; }
    bool HasYearField() const { return FHasYearField; }
    const String& CurrentFormat() const { return FCurrentFormat; }

    // ---- Properties (published by TKalendo).
    DatEdit::TAutoDropDown AutoDropDown() const { return FAutoDropDown; }
    void SetAutoDropDown(DatEdit::TAutoDropDown value) { FAutoDropDown = value; }
    TBitmap* ButtonBitmap() const { return FButtonBitmap.get(); }
    void SetButtonBitmap(TBitmap* value);
    DatEdit::TButtonDisplay ButtonDisplay() const { return FButtonDisplay; }
    void SetButtonDisplay(DatEdit::TButtonDisplay value);
    DatEdit::TDropDownButtonStyle ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(DatEdit::TDropDownButtonStyle value);
    bool CanBeBlank() const { return FCanBeBlank; }
    void SetCanBeBlank(bool value) { FCanBeBlank = value; }
    DatEdit::TDisplayFormat DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(DatEdit::TDisplayFormat value);
    DatEdit::TEditFormat EditFormat() const { return FEditFormat; }
    void SetEditFormat(DatEdit::TEditFormat value);
    TCalendarOptions* CalendarOptions() const { return FCalendarOptions.get(); }
    TDateEditGridParent* GridParent() const { return FGridParent.get(); }

    /// Fires once, on exit, when the text is not a valid date; the handler
    /// chooses what happens to it.
    TBadDateEvent OnBadDate;
    /// Fires after the drop-down calendar closed.
    TNotifyEvent OnCloseUp;
    /// Fires before the drop-down calendar opens, with the reason.
    TDateDropDownEvent OnDropDown;

    void Loaded() override;
    void WndProc(TMessage& message) override;

    // Accessibility: the date as an ISO date (yyyy-mm-dd), empty without one;
    // the text is the edit's.
    String AccValue() const override;
    String AccDescription() const override { return AccValue(); }

protected:
    friend class TDropDownCalendar;
    TButtonShow ButtonShow() const override;
    void DrawButton(HDC dc, const TRect& r) override;
    void DropDownByButton() override;
    /// A click into the text selects the field clicked.
    void TextMouseUp() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(QChar& key) override;
    void Change() override;
    void Notification(TComponent* component, TOperation operation) override;

    /// The edit format and display format as they are used now.
    String EffectiveEditFormat();
    String EffectiveDisplayFormat();
    /// Rebuilds the text from the parts in `format` (a blank control stays empty).
    void ApplyFormat(const String& format);
    /// Selects field `index` (0: the last, past the end: the first; -1: all).
    void SelectField(int index);
    int FieldAtCaret();
    void CommitField(String text, int selStart);
    void UpdateWeekday(String& text, const String& format, uint16_t weekday);
    /// The steps that follow every accepted change by the user.
    void AcceptChange();
    bool Loading() const;
    void ComputeFieldFlags();
    /// A format without a day field keeps the day inside the month.
    void KeepDayInMonth(String& text);
    void FocusLeaves();
    virtual void ExitValidated(DatEdit::TBadDateAction action);
    void FinishExit();

    // ---- Keyword entry and range checks.
    void BeginKeywordEntry(QChar typed);
    void KeywordKeyPress(QChar& key);
    void KeywordDelete(bool forward);
    void SetKeywordText(const String& text, int caret);
    // Reads the typed entry and applies it; on failure the text and date
    // before the entry return and the message is shown. Returns success.
    bool ApplyKeywordEntry();
    void CancelKeywordEntry();
    // Puts a whole date into the parts and rebuilds the text once.
    void ApplyDateParts(uint16_t year, uint16_t month, uint16_t day);
    // The parts form a date outside the range.
    bool OutOfRange() const;
    // A stepped calendar that went past a limit is brought back to it.
    void KeepInRange();
    // Shows a message once the current event is handled.
    void ShowDateMessage(const String& message);

    TDateTime FDate = 0;
    uint16_t FMonth = 0, FDay = 0, FYear = 0;
    bool FBlank = false;
    bool FTrackModified = true;
    bool FNotifyChanges = true;
    String FLastChangeText;

private:
    void DeleteKey(WORD& key);
    void LoadButtonGlyph();
    void Beep();

    String FCurrentFormat;
    int FCurrentField = 0;
    bool FHasMonthField = true, FHasDayField = true, FHasYearField = true;
    uint16_t FEntryMonth = 0, FEntryDay = 0, FEntryYear = 0;
    bool FEntryBlank = true;
    bool FRefocusing = false;
    bool FKeywordEntry = false;
    bool FAllowKeywords = false;
    TDateKeywords FKeywords = TDateKeywords::ForLocale();
    TDateTime FMinDate = 0, FMaxDate = 0;

    DatEdit::TAutoDropDown FAutoDropDown = DatEdit::adNever;
    DatEdit::TButtonDisplay FButtonDisplay = DatEdit::bdAlways;
    DatEdit::TDropDownButtonStyle FButtonStyle = DatEdit::bsCalendar;
    bool FCanBeBlank = false;
    String FCustomDisplayFormat, FCustomEditFormat;
    DatEdit::TDisplayFormat FDisplayFormat = DatEdit::dfEditFormat;
    DatEdit::TEditFormat FEditFormat = DatEdit::efWindowsShort;

    std::unique_ptr<TCalendarOptions> FCalendarOptions;
    std::unique_ptr<TDateEditGridParent> FGridParent;
    std::unique_ptr<TBitmap> FButtonBitmap;
    TDropDownCalendar* FCalendar = nullptr;
};

// ---- TDropDownCalendar ----------------------------------------------------------------

/// The calendar that drops down from a date edit: a window of its own on the
/// desktop that never takes the focus; every user change goes straight into
/// the edit.
class TDropDownCalendar : public TCustomCalendarEdit {
    Q_OBJECT
public:
    TDropDownCalendar(TComponent* AOwner, TCustomKalendo* edit);
    TCustomKalendo* Edit() const { return FEdit; }

    void DateChanged() override;
    bool CanSelectDay() override;
    bool AcceptsInput() override;
    void EndDayTracking() override;
    bool IsDayEnabled(uint16_t year, uint16_t month, uint16_t day) override;
    void DayRefused(uint16_t year, uint16_t month, uint16_t day) override;
    TDateTime Today() override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    TCustomKalendo* FEdit;
};

// ---- TKalendo -------------------------------------------------------------------------

/// The date edit: a date edited field by field (month, day, year, weekday)
/// under DisplayFormat and EditFormat, with a drop-down month calendar.
class TKalendo : public TCustomKalendo {
    Q_OBJECT
    /// Accepts "today", "tomorrow", "yesterday" and relative entries such as "+7", "-3", "+2w",
    /// "+1m" typed over the whole text, applied on Enter or focus exit. Default: false.
    Q_PROPERTY(bool AllowKeywords READ AllowKeywords WRITE SetAllowKeywords)
    Q_CLASSINFO("default:AllowKeywords", "False")
    /// Adjusts the height to the font whenever the font changes. Default: true.
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_CLASSINFO("default:AutoSize", "True")
    /// When the calendar opens by itself: never, when the edit gets the focus, or after every
    /// accepted change. Default: adNever.
    Q_PROPERTY(DatEdit::TAutoDropDown AutoDropDown READ AutoDropDown WRITE SetAutoDropDown)
    Q_CLASSINFO("default:AutoDropDown", "adNever")
    /// bsSingle draws the border around the edit field; bsNone leaves it bare. Default: bsSingle.
    Q_PROPERTY(Controls::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_CLASSINFO("default:BorderStyle", "bsSingle")
    /// Glyph of the drop-down button (a strip of two images); assigning one switches ButtonStyle to
    /// bsCustom.
    Q_PROPERTY(TBitmap* ButtonBitmap READ ButtonBitmap WRITE SetButtonBitmap)
    /// Mouse cursor shown while the pointer is over the drop-down button. Default: crDefault.
    Q_PROPERTY(TCursor ButtonCursor READ ButtonCursor WRITE SetButtonCursor)
    Q_CLASSINFO("default:ButtonCursor", "crDefault")
    /// When the drop-down button is shown: never, always, or only while the edit has the focus.
    /// Default: bdAlways.
    Q_PROPERTY(DatEdit::TButtonDisplay ButtonDisplay READ ButtonDisplay WRITE SetButtonDisplay)
    Q_CLASSINFO("default:ButtonDisplay", "bdAlways")
    /// Built-in glyph of the button: a calendar, a new- or old-style combo arrow, or the arrow that
    /// suits the platform; bsCustom for ButtonBitmap. Default: bsCalendar.
    Q_PROPERTY(DatEdit::TDropDownButtonStyle ButtonStyle READ ButtonStyle WRITE SetButtonStyle)
    Q_CLASSINFO("default:ButtonStyle", "bsCalendar")
    /// Lets the user clear the date (Delete with the whole text selected) and leave the edit empty.
    /// Default: false.
    Q_PROPERTY(bool CanBeBlank READ CanBeBlank WRITE SetCanBeBlank)
    Q_CLASSINFO("default:CanBeBlank", "False")
    /// Background colour of the edit field. Default: clWindow.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clWindow")
    /// Draws the edit field with a sunken 3D border instead of a flat one.
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    /// Date format shown while the edit is not focused when DisplayFormat is dfCustom; setting it
    /// selects dfCustom. Reads back the format in effect.
    Q_PROPERTY(QString CustomDisplayFormat READ GetCustomDisplayFormat WRITE SetCustomDisplayFormat)
    /// Date format used while the edit is focused when EditFormat is efCustom; setting it selects
    /// efCustom. Reads back the format in effect.
    Q_PROPERTY(QString CustomEditFormat READ GetCustomEditFormat WRITE SetCustomEditFormat)
    /// Format of the date while the edit is not focused: the edit format, the locale's long or
    /// short date, or CustomDisplayFormat. Default: dfEditFormat.
    Q_PROPERTY(DatEdit::TDisplayFormat DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_CLASSINFO("default:DisplayFormat", "dfEditFormat")
    /// Look of the drop-down calendar and where it opens.
    Q_PROPERTY(TCalendarOptions* CalendarOptions READ CalendarOptions)
    /// Format of the date while the edit is focused: the locale's short or long date, or
    /// CustomEditFormat. Default: efWindowsShort.
    Q_PROPERTY(DatEdit::TEditFormat EditFormat READ EditFormat WRITE SetEditFormat)
    Q_CLASSINFO("default:EditFormat", "efWindowsShort")
    /// Font of the text; the calendar's fonts follow it while CalendarOptions.ParentFont is set.
    Q_PROPERTY(TFont* Font READ Font)
    /// Floats the date edit over a data grid's date column (GridParent.Grid, GridParent.Field) as
    /// the in-place editor of its current cell.
    Q_PROPERTY(TDateEditGridParent* GridParent READ GridParent)
    /// Latest date the user may enter or pick; 0 sets no limit. Default: 0.
    Q_PROPERTY(double MaxDate READ MaxDate WRITE SetMaxDate)
    Q_CLASSINFO("default:MaxDate", "0")
    /// Most characters the user may type; 0 sets no limit. Default: 0.
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_CLASSINFO("default:MaxLength", "0")
    /// Earliest date the user may enter or pick; 0 sets no limit. Default: 0.
    Q_PROPERTY(double MinDate READ MinDate WRITE SetMinDate)
    Q_CLASSINFO("default:MinDate", "0")
    /// Takes the parent control's colour instead of Color. Default: false.
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    /// Takes the parent control's 3D setting instead of Ctl3D. Default: true.
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
    /// Takes the parent control's font instead of Font. Default: true.
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    /// Keeps the user from changing the date. Default: false.
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_CLASSINFO("default:ReadOnly", "False")
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TKalendo(TComponent* AOwner);
};

void RegisterDateEditClasses();
