#pragma once
/// @file
/// The month calendar panel: a caption with the date and four step buttons,
/// a row of two-letter weekday names and six weeks of seven days. It sizes
/// itself to its fonts, is worked with the mouse only (step buttons that
/// repeat while held, a click or a drag over the days) and reports every
/// user change through DateChanged and OnChange. The date edit's drop-down
/// is a subclass.

#include "DatUtil.h"
#include "Panel.h"

#include <memory>

/// The month calendar panel: a month's days under a weekday header, with
/// month and year step buttons; the drop-down of the date edits.
class TCustomCalendarEdit : public TCustomPanel {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomCalendarEdit(TComponent* AOwner);
    ~TCustomCalendarEdit() override;

    /// ---- The operations subclasses extend, in contract order.
    /// After every user action that changed or re-confirmed the date; fires OnChange.
    virtual void DateChanged();
    /// Days can be picked and the selected day is highlighted.
    virtual bool CanSelectDay();
    /// Mouse presses are handled at all.
    virtual bool AcceptsInput();
    /// The mouse was released after a day pick.
    virtual void EndDayTracking();
    // Whether a day of the shown month may be picked; a day that may not is
    // drawn greyed and ignores the mouse. Base: every day.
    virtual bool IsDayEnabled(uint16_t year, uint16_t month, uint16_t day);
    // A press on a day that may not be picked. Base: nothing.
    virtual void DayRefused(uint16_t year, uint16_t month, uint16_t day);
    // The date the Today button picks. Base: the platform's clock.
    virtual TDateTime Today();

    // ---- Date.
    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime value);
    uint16_t Day() const { return FDay; }
    uint16_t Month() const { return FMonth; }
    uint16_t Year() const { return FYear; }
    void SetDay(uint16_t value);
    /// 0 is the current month (year).
    void SetMonth(uint16_t value);
    void SetYear(uint16_t value);

    // ---- Appearance.
    bool CalendarCtl3D() const { return FCtl3D; }
    void SetCalendarCtl3D(bool value);
    /// The caption's format as it is used: the locale's for cfWindowsLong and
    /// cfWindowsShort, else the custom one.
    String CaptionFormat() const;
    const String& CustomDateFormat() const { return FCustomDateFormat; }
    void SetCustomDateFormat(const String& value);
    TDateFormat DateFormat() const { return FDateFormat; }
    void SetDateFormat(TDateFormat value);
    TFont* DateFont() const { return FDateFont.get(); }
    void SetDateFont(TFont* value) { FDateFont->Assign(value); }
    TPanelBevel DayBevel() const { return FDayBevel; }
    void SetDayBevel(TPanelBevel value) { SetAndRepaint(FDayBevel, value); }
    int DayBevelWidth() const { return FDayBevelWidth; }
    void SetDayBevelWidth(int value) { SetAndRepaint(FDayBevelWidth, value); }
    TBorderStyle DayBorderStyle() const { return FDayBorderStyle; }
    void SetDayBorderStyle(TBorderStyle value) { SetAndRepaint(FDayBorderStyle, value); }
    TColor DayColor() const { return FDayColor; }
    void SetDayColor(TColor value) { SetAndRepaint(FDayColor, value); }
    TFont* DayFont() const { return FDayFont.get(); }
    void SetDayFont(TFont* value) { FDayFont->Assign(value); }
    TPanelBevel DayHeaderBevel() const { return FDayHeaderBevel; }
    void SetDayHeaderBevel(TPanelBevel value) { SetAndRepaint(FDayHeaderBevel, value); }
    int DayHeaderBevelWidth() const { return FDayHeaderBevelWidth; }
    void SetDayHeaderBevelWidth(int value) { SetAndRepaint(FDayHeaderBevelWidth, value); }
    TColor DayHeaderColor() const { return FDayHeaderColor; }
    void SetDayHeaderColor(TColor value) { SetAndRepaint(FDayHeaderColor, value); }
    TFont* DayHeaderFont() const { return FDayHeaderFont.get(); }
    void SetDayHeaderFont(TFont* value) { FDayHeaderFont->Assign(value); }
    TPanelBevel MonthBevel() const { return FMonthBevel; }
    void SetMonthBevel(TPanelBevel value);
    int MonthBevelWidth() const { return FMonthBevelWidth; }
    void SetMonthBevelWidth(int value);
    bool NonMonthDays() const { return FNonMonthDays; }
    void SetNonMonthDays(bool value) { SetAndRepaint(FNonMonthDays, value); }
    TPanelBevel NonMonthDaysBevel() const { return FNonMonthDaysBevel; }
    void SetNonMonthDaysBevel(TPanelBevel value) { SetAndRepaint(FNonMonthDaysBevel, value); }
    int NonMonthDaysBevelWidth() const { return FNonMonthDaysBevelWidth; }
    void SetNonMonthDaysBevelWidth(int value) { SetAndRepaint(FNonMonthDaysBevelWidth, value); }
    TColor NonMonthDaysColorBK() const { return FNonMonthDaysColorBK; }
    void SetNonMonthDaysColorBK(TColor value) { SetAndRepaint(FNonMonthDaysColorBK, value); }
    TColor NonMonthDaysColorText() const { return FNonMonthDaysColorText; }
    void SetNonMonthDaysColorText(TColor value) { SetAndRepaint(FNonMonthDaysColorText, value); }
    TColor SaturdayTextColor() const { return FSaturdayTextColor; }
    void SetSaturdayTextColor(TColor value) { SetAndRepaint(FSaturdayTextColor, value); }
    TPanelBevel SelectedDayBevel() const { return FSelectedDayBevel; }
    void SetSelectedDayBevel(TPanelBevel value);
    int SelectedDayBevelWidth() const { return FSelectedDayBevelWidth; }
    void SetSelectedDayBevelWidth(int value);
    TBorderStyle SelectedDayBorderStyle() const { return FSelectedDayBorderStyle; }
    void SetSelectedDayBorderStyle(TBorderStyle value) {
        SetAndRepaint(FSelectedDayBorderStyle, value);
    }
    TColor SelectedDayColor() const { return FSelectedDayColor; }
    void SetSelectedDayColor(TColor value);
    TFont* SelectedDayFont() const { return FSelectedDayFont.get(); }
    void SetSelectedDayFont(TFont* value) { FSelectedDayFont->Assign(value); }
    bool ShowMonthButtons() const { return FShowMonthButtons; }
    void SetShowMonthButtons(bool value) { SetAndRepaint(FShowMonthButtons, value); }
    bool ShowYearButtons() const { return FShowYearButtons; }
    void SetShowYearButtons(bool value) { SetAndRepaint(FShowYearButtons, value); }
    TStartOfWeek StartOfWeek() const { return FStartOfWeek; }
    void SetStartOfWeek(TStartOfWeek value);
    TColor SundayTextColor() const { return FSundayTextColor; }
    void SetSundayTextColor(TColor value) { SetAndRepaint(FSundayTextColor, value); }
    // A "Today" button under the day grid; off by default.
    bool ShowTodayButton() const { return FShowTodayButton; }
    void SetShowTodayButton(bool value);
    // The button's caption: the locale's word for today, capitalised.
    String TodayCaption() const;

    /// Fires when the calendar's date changes.
    TNotifyEvent OnChange;

    /// Recomputes the size from the fonts and repaints (with a parent only).
    void Relayout();

    // ---- Geometry of the last layout or paint pass.
    const TRect& CaptionRect() const { return FCaptionRect; }
    const TRect& PrevMonthRect() const { return FPrevMonthRect; }
    const TRect& NextMonthRect() const { return FNextMonthRect; }
    const TRect& PrevYearRect() const { return FPrevYearRect; }
    const TRect& NextYearRect() const { return FNextYearRect; }
    const TRect& DayHeaderRect() const { return FDayHeaderRect; }
    const TRect& SundayHeaderRect() const { return FSundayHeaderRect; }
    const TRect& SaturdayHeaderRect() const { return FSaturdayHeaderRect; }
    const TRect& DaysRect() const { return FDaysRect; }
    const TRect& SelectedDayRect() const { return FSelectedDayRect; }
    // Empty while the Today button is hidden.
    const TRect& TodayRect() const { return FTodayRect; }
    int CellWidth() const { return FCellWidth; }
    int RowHeight() const { return FRowHeight; }
    int GridTop() const { return FGridTop; }
    int FirstDay() const { return FFirstDay; }
    /// Whether a step button is held down now (and the repeat timer runs).
    bool AnyButtonPressed() const;

    /// The grid number under a point (days of other months below 1 or past
    /// the month's end); 0 outside the grid.
    int DayAtPoint(int x, int y) const;

    void WndProc(TMessage& message) override;

    // Accessibility: a table of six weeks of seven days under the weekday
    // names, named by the month and year shown; the selected day is current.
    TAccRole AccRole() const override { return TAccRole::Table; }
    String AccName() const override;
    TAccStates AccState() const override;
    int AccRowCount() const override { return 6; }
    int AccColCount() const override { return 7; }
    String AccColHeader(int col) const override;
    String AccCellText(int row, int col) const override;
    TAccStates AccCellState(int row, int col) const override;
    bool AccCurrentCell(int& row, int& col) const override;
    void AccSelectCell(int row, int col) override;
    bool AccCellBounds(int row, int col, int& x, int& y, int& width, int& height) const override;
    /// Tells assistive technology which day is selected now.
    void AccCurrentDayChanged() const;

protected:
    void Paint() override;
    /// Presses or releases the step buttons under a point and steps; returns
    /// whether any button changed.
    bool UpdateButtons(int x, int y);
    bool SelectDayAt(int x, int y);
    void EndTracking();
    // Whether the Today button may pick today (today lies in range).
    bool TodayEnabled();
    // Selects today and reports it as a day pick.
    void PickToday();

private:
    template <class T> void SetAndRepaint(T& field, const T& value) {
        field = value;
        Invalidate();
    }
    /// One layout pass; `canvas` draws when given. Grows `width` and `height`.
    void LayoutPass(TCanvas* canvas, int& width, int& height);
    void DrawCaption(TCanvas* canvas);
    void DrawDayCell(TCanvas* canvas, int d);
    void DrawTodayButton(TCanvas* canvas);
    // Whether grid day d (1..days of the month) may be picked.
    bool DayEnabled(int d);
    int MonthBevelOffset() const;
    int ColumnWeekday(int col) const;
    void ComputeFirstDay();
    void StepMonth(int delta);
    void InvalidateRect(const TRect& r);
    void FontChanged();

    TDateTime FDate = 0;
    uint16_t FDay = 0, FMonth = 0, FYear = 0;

    bool FCtl3D = true;
    String FCustomDateFormat;
    TDateFormat FDateFormat = cfWindowsLong;
    std::unique_ptr<TFont> FDateFont, FDayFont, FDayHeaderFont, FSelectedDayFont;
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

    TRect FTodayRect;
    bool FTodayPressed = false, FTodayTracking = false;
    TRect FCaptionRect, FPrevMonthRect, FNextMonthRect, FPrevYearRect, FNextYearRect;
    TRect FDayHeaderRect, FSundayHeaderRect, FSaturdayHeaderRect, FDaysRect, FSelectedDayRect;
    int FCellWidth = 0, FRowHeight = 0, FGridTop = 0, FFirstDay = 0;
    bool FPrevMonthPressed = false, FNextMonthPressed = false;
    bool FPrevYearPressed = false, FNextYearPressed = false;
    bool FButtonTracking = false, FDayTracking = false;
    bool FTimerRunning = false;
    bool FInLayout = false;
    std::unique_ptr<TBitmap> FGlyph;
};
