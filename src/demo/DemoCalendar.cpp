/*
 * Extends the calendar edit for the demo. It reports size changes through OnSizeChanged, and it
 * turns each left click into a property group through AreaAt and OnAreaClick instead of letting
 * the calendar react.
 */
#include "DemoCalendar.h"

#include "Forms.h"
#include "Messages.h"

TDemoCalendarEdit::TDemoCalendarEdit(TComponent* AOwner) : TCustomCalendarEdit(AOwner) {
}

void TDemoCalendarEdit::SetBounds(int left, int top, int width, int height) {
    // The size is compared before the base call changes it, so a move alone never fires
    // OnSizeChanged.
    const bool resized = width != Width() || height != Height();
    TCustomCalendarEdit::SetBounds(left, top, width, height);
    if (resized && OnSizeChanged) OnSizeChanged();
}

TCalendarArea TDemoCalendarEdit::AreaAt(int x, int y) const {
    const TPoint p(x, y);
    // The order of the tests matters: the selected day lies inside the days grid, so it is tested
    // before the grid.
    for (const TRect* r : {&PrevMonthRect(), &NextMonthRect(), &PrevYearRect(), &NextYearRect()})
        if (PtInRect(*r, p)) return TCalendarArea::Button;
    if (PtInRect(SelectedDayRect(), p)) return TCalendarArea::SelectedDay;
    if (PtInRect(DaysRect(), p)) {
        const int d = DayAtPoint(x, y);
        // A cell outside 1 to DaysInMonth belongs to a neighbouring month; for example, 31 in a
        // 30-day month counts as NonMonthDays.
        return d < 1 || d > DaysInMonth(Month(), Year()) ? TCalendarArea::NonMonthDays
                                                         : TCalendarArea::Day;
    }
    if (PtInRect(CaptionRect(), p)) return TCalendarArea::Date;
    if (PtInRect(SundayHeaderRect(), p) || PtInRect(SaturdayHeaderRect(), p))
        return TCalendarArea::WeekEndColor;
    if (PtInRect(DayHeaderRect(), p)) return TCalendarArea::DayHeader;
    return TCalendarArea::Month;
}

// The left button picks a group instead of a day or a step; the double
// click that may follow is swallowed for the same reason.
void TDemoCalendarEdit::WndProc(TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) {
        // A click is reported only when the calendar sits on a form and a handler is set.
        if (m.Msg == WM_LBUTTONDOWN && GetParentForm(this) && OnAreaClick)
            OnAreaClick(AreaAt(GetXLParam(m.LParam), GetYLParam(m.LParam)));
        // Both messages stop here, so the base calendar never sees a left click and never changes
        // its date.
        return;
    }
    TCustomCalendarEdit::WndProc(m);
}
