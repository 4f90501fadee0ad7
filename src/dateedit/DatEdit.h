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
    Q_PROPERTY(DatEdit::TDropDownAlignHorizontally AlignHorizontally READ AlignHorizontally WRITE
                   SetAlignHorizontally)
    Q_CLASSINFO("default:AlignHorizontally", "daLeft")
    Q_PROPERTY(DatEdit::TDropDownAlignVertically AlignVertically READ AlignVertically WRITE
                   SetAlignVertically)
    Q_CLASSINFO("default:AlignVertically", "daBottom")
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clBtnFace")
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Ctl3D", "True")
    Q_PROPERTY(TCursor Cursor READ Cursor WRITE SetCursor)
    Q_CLASSINFO("default:Cursor", "crDefault")
    Q_PROPERTY(QString CustomDateFormat READ CustomDateFormat WRITE SetCustomDateFormat)
    Q_PROPERTY(DatUtil::TDateFormat DateFormat READ DateFormat WRITE SetDateFormat)
    Q_CLASSINFO("default:DateFormat", "cfWindowsLong")
    Q_PROPERTY(TFont* DateFont READ DateFont)
    Q_PROPERTY(StdTypes::TBevelCut DayBevel READ DayBevel WRITE SetDayBevel)
    Q_CLASSINFO("default:DayBevel", "bvNone")
    Q_PROPERTY(int DayBevelWidth READ DayBevelWidth WRITE SetDayBevelWidth)
    Q_CLASSINFO("default:DayBevelWidth", "1")
    Q_PROPERTY(
        Controls::TFormBorderStyle DayBorderStyle READ DayBorderStyle WRITE SetDayBorderStyle)
    Q_CLASSINFO("default:DayBorderStyle", "bsNone")
    Q_PROPERTY(TColor DayColor READ DayColor WRITE SetDayColor)
    Q_CLASSINFO("default:DayColor", "clBtnFace")
    Q_PROPERTY(TFont* DayFont READ DayFont)
    Q_PROPERTY(StdTypes::TBevelCut DayHeaderBevel READ DayHeaderBevel WRITE SetDayHeaderBevel)
    Q_CLASSINFO("default:DayHeaderBevel", "bvRaised")
    Q_PROPERTY(int DayHeaderBevelWidth READ DayHeaderBevelWidth WRITE SetDayHeaderBevelWidth)
    Q_CLASSINFO("default:DayHeaderBevelWidth", "1")
    Q_PROPERTY(TColor DayHeaderColor READ DayHeaderColor WRITE SetDayHeaderColor)
    Q_CLASSINFO("default:DayHeaderColor", "clBtnFace")
    Q_PROPERTY(TFont* DayHeaderFont READ DayHeaderFont)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    Q_PROPERTY(StdTypes::TBevelCut MonthBevel READ MonthBevel WRITE SetMonthBevel)
    Q_CLASSINFO("default:MonthBevel", "bvNone")
    Q_PROPERTY(int MonthBevelWidth READ MonthBevelWidth WRITE SetMonthBevelWidth)
    Q_CLASSINFO("default:MonthBevelWidth", "1")
    Q_PROPERTY(bool NonMonthDays READ NonMonthDays WRITE SetNonMonthDays)
    Q_CLASSINFO("default:NonMonthDays", "False")
    Q_PROPERTY(
        StdTypes::TBevelCut NonMonthDaysBevel READ NonMonthDaysBevel WRITE SetNonMonthDaysBevel)
    Q_CLASSINFO("default:NonMonthDaysBevel", "bvNone")
    Q_PROPERTY(
        int NonMonthDaysBevelWidth READ NonMonthDaysBevelWidth WRITE SetNonMonthDaysBevelWidth)
    Q_CLASSINFO("default:NonMonthDaysBevelWidth", "1")
    Q_PROPERTY(TColor NonMonthDaysColorBK READ NonMonthDaysColorBK WRITE SetNonMonthDaysColorBK)
    Q_CLASSINFO("default:NonMonthDaysColorBK", "clBtnFace")
    Q_PROPERTY(
        TColor NonMonthDaysColorText READ NonMonthDaysColorText WRITE SetNonMonthDaysColorText)
    Q_CLASSINFO("default:NonMonthDaysColorText", "clBlack")
    Q_PROPERTY(TColor SaturdayTextColor READ SaturdayTextColor WRITE SetSaturdayTextColor)
    Q_CLASSINFO("default:SaturdayTextColor", "clBlack")
    Q_PROPERTY(StdTypes::TBevelCut SelectedDayBevel READ SelectedDayBevel WRITE SetSelectedDayBevel)
    Q_CLASSINFO("default:SelectedDayBevel", "bvRaised")
    Q_PROPERTY(int SelectedDayBevelWidth READ SelectedDayBevelWidth WRITE SetSelectedDayBevelWidth)
    Q_CLASSINFO("default:SelectedDayBevelWidth", "1")
    Q_PROPERTY(Controls::TFormBorderStyle SelectedDayBorderStyle READ SelectedDayBorderStyle WRITE
                   SetSelectedDayBorderStyle)
    Q_CLASSINFO("default:SelectedDayBorderStyle", "bsSingle")
    Q_PROPERTY(TColor SelectedDayColor READ SelectedDayColor WRITE SetSelectedDayColor)
    Q_CLASSINFO("default:SelectedDayColor", "clBlue")
    Q_PROPERTY(TFont* SelectedDayFont READ SelectedDayFont)
    Q_PROPERTY(bool ShowMonthButtons READ ShowMonthButtons WRITE SetShowMonthButtons)
    Q_CLASSINFO("default:ShowMonthButtons", "True")
    Q_PROPERTY(bool ShowYearButtons READ ShowYearButtons WRITE SetShowYearButtons)
    Q_CLASSINFO("default:ShowYearButtons", "True")
    Q_PROPERTY(DatUtil::TStartOfWeek StartOfWeek READ StartOfWeek WRITE SetStartOfWeek)
    Q_CLASSINFO("default:StartOfWeek", "swSunday")
    Q_PROPERTY(TColor SundayTextColor READ SundayTextColor WRITE SetSundayTextColor)
    Q_CLASSINFO("default:SundayTextColor", "clBlack")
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
    Q_PROPERTY(bool AllowKeywords READ AllowKeywords WRITE SetAllowKeywords)
    Q_CLASSINFO("default:AllowKeywords", "False")
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_CLASSINFO("default:AutoSize", "True")
    Q_PROPERTY(DatEdit::TAutoDropDown AutoDropDown READ AutoDropDown WRITE SetAutoDropDown)
    Q_CLASSINFO("default:AutoDropDown", "adNever")
    Q_PROPERTY(Controls::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_CLASSINFO("default:BorderStyle", "bsSingle")
    Q_PROPERTY(TBitmap* ButtonBitmap READ ButtonBitmap WRITE SetButtonBitmap)
    Q_PROPERTY(TCursor ButtonCursor READ ButtonCursor WRITE SetButtonCursor)
    Q_CLASSINFO("default:ButtonCursor", "crDefault")
    Q_PROPERTY(DatEdit::TButtonDisplay ButtonDisplay READ ButtonDisplay WRITE SetButtonDisplay)
    Q_CLASSINFO("default:ButtonDisplay", "bdAlways")
    Q_PROPERTY(DatEdit::TDropDownButtonStyle ButtonStyle READ ButtonStyle WRITE SetButtonStyle)
    Q_CLASSINFO("default:ButtonStyle", "bsCalendar")
    Q_PROPERTY(bool CanBeBlank READ CanBeBlank WRITE SetCanBeBlank)
    Q_CLASSINFO("default:CanBeBlank", "False")
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clWindow")
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(QString CustomDisplayFormat READ GetCustomDisplayFormat WRITE SetCustomDisplayFormat)
    Q_PROPERTY(QString CustomEditFormat READ GetCustomEditFormat WRITE SetCustomEditFormat)
    Q_PROPERTY(DatEdit::TDisplayFormat DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_CLASSINFO("default:DisplayFormat", "dfEditFormat")
    Q_PROPERTY(TCalendarOptions* CalendarOptions READ CalendarOptions)
    Q_PROPERTY(DatEdit::TEditFormat EditFormat READ EditFormat WRITE SetEditFormat)
    Q_CLASSINFO("default:EditFormat", "efWindowsShort")
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(TDateEditGridParent* GridParent READ GridParent)
    Q_PROPERTY(double MaxDate READ MaxDate WRITE SetMaxDate)
    Q_CLASSINFO("default:MaxDate", "0")
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_CLASSINFO("default:MaxLength", "0")
    Q_PROPERTY(double MinDate READ MinDate WRITE SetMinDate)
    Q_CLASSINFO("default:MinDate", "0")
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_CLASSINFO("default:ReadOnly", "False")
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TKalendo(TComponent* AOwner);
};

void RegisterDateEditClasses();
