#pragma once
// The calendar of the date window's "Calendar Options" page: a month
// calendar that is a map of its own properties. A left click never changes
// its date or steps it; it names the property group of the area clicked.

#include "DatCal.h"

#include <functional>

// The property groups of the calendar page, in the order their titles stand.
enum class TCalendarArea {
    General,
    Button,
    Date,
    Day,
    DayHeader,
    Month,
    NonMonthDays,
    SelectedDay,
    WeekEndColor
};

class TDemoCalendarEdit : public TCustomCalendarEdit {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDemoCalendarEdit(TComponent* AOwner);

    // The group of the area under a point of the calendar, by the first
    // test that holds: step buttons, the selected day, a day of the grid (of
    // this month or not), the caption, the weekend names, the other names,
    // and else the month's frame.
    TCalendarArea AreaAt(int x, int y) const;

    // Called with the group of every left click.
    std::function<void(TCalendarArea)> OnAreaClick;
    // Called after the calendar's size changed: its layout follows its fonts and formats.
    std::function<void()> OnSizeChanged;

    void SetBounds(int left, int top, int width, int height) override;

    void WndProc(TMessage& message) override;
};
