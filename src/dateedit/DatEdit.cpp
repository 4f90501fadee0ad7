/*
 * Implements a date edit that keeps its date as separate year, month and day values plus a text
 * built from a date format, with a drop-down calendar. Typed keys, Delete and weekday entries go
 * through CommitField: it reads the field at the caret, updates FYear, FMonth, FDay and FDate
 * through the Update helpers, and rewrites the text. SetYear, SetMonth and SetDay do the same from
 * code. Focus entry saves the entry date for Undo and switches to the edit format. Focus exit
 * confirms keyword entries, checks validity and MinDate/MaxDate, and switches to the display
 * format. TCalendarOptions stores the calendar's look and pushes it into the pop-up
 * TDropDownCalendar when that is created. The calendar writes picked days back to the edit.
 */
#include "DatEdit.h"

#include "PropSets.h"
#include "ScopedChange.h"
#include "TypInfo.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

using namespace DatEdit;

// ---- TCalendarOptions -----------------------------------------------------------------

TCalendarOptions::TCalendarOptions(TCustomKalendo* owner)
    : FOwner(owner), FDateFont(std::make_unique<TFont>()), FDayFont(std::make_unique<TFont>()),
      FDayHeaderFont(std::make_unique<TFont>()), FSelectedDayFont(std::make_unique<TFont>()) {
    // The custom calendar format starts as the locale's long date; the bold header and white
    // selected day are the same defaults CopyOwnerFont applies.
    FCustomDateFormat = CurrentDateLocale().LongDateFormat;
    FDayHeaderFont->SetStyle(FDayHeaderFont->Style() + fsBold);
    FSelectedDayFont->SetColor(clWhite);
    // A change to any of the four fonts reaches FontChanged.
    for (TFont* f : {FDateFont.get(), FDayFont.get(), FDayHeaderFont.get(), FSelectedDayFont.get()})
        f->OnChange = [this](TObject*) { FontChanged(); };
}

TCalendarOptions::~TCalendarOptions() {
    // The handlers are cleared so no font change during teardown calls FontChanged on an object
    // being destroyed.
    for (TFont* f : {FDateFont.get(), FDayFont.get(), FDayHeaderFont.get(), FSelectedDayFont.get()})
        f->OnChange.Clear();
}

TCustomCalendarEdit* TCalendarOptions::Calendar() const {
    // GetCalendar returns FCalendar, which exists only between CreateCalendar and DestroyCalendar,
    // so this is null while no calendar is open.
    return FOwner ? FOwner->GetCalendar() : nullptr;
}

bool TCalendarOptions::OwnerLoading() const {
    return FOwner && FOwner->ComponentState().Contains(csLoading);
}

// A font of the options' own ends the inheritance of the edit's font; the
// change reaches an open calendar at once.
void TCalendarOptions::FontChanged() {
    // SetParentFont sets FCopyingFonts while it copies the edit's font, so that copy neither ends
    // the inheritance nor is pushed here.
    if (FCopyingFonts) return;
    FParentFont = false;
    if (TCustomCalendarEdit* c = Calendar()) {
        c->SetDateFont(FDateFont.get());
        c->SetDayFont(FDayFont.get());
        c->SetDayHeaderFont(FDayHeaderFont.get());
        c->SetSelectedDayFont(FSelectedDayFont.get());
    }
}

void TCalendarOptions::SetColor(TColor value) {
    // While the owner loads, the Parent flag keeps its streamed value whatever order the
    // properties arrive in; afterwards an explicit colour ends inheritance.
    if (!OwnerLoading()) FParentColor = false;
    FColor = value;
    if (TCustomCalendarEdit* c = Calendar()) c->SetColor(value);
}

void TCalendarOptions::SetCtl3D(bool value) {
    if (!OwnerLoading()) FParentCtl3D = false;
    FCtl3D = value;
    if (TCustomCalendarEdit* c = Calendar()) c->SetCalendarCtl3D(value);
}

void TCalendarOptions::SetCursor(TCursor value) {
    FCursor = value;
    if (TCustomCalendarEdit* c = Calendar()) c->SetCursor(value);
}

String TCalendarOptions::CustomDateFormat() const {
    // cfCustom, and any value not listed, returns the stored custom text.
    switch (FDateFormat) {
    case cfWindowsLong:
        return CurrentDateLocale().LongDateFormat;
    case cfWindowsShort:
        return CurrentDateLocale().ShortDateFormat;
    default:
        return FCustomDateFormat;
    }
}

void TCalendarOptions::SetCustomDateFormat(const String& value) {
    FCustomDateFormat = value;
    if (TCustomCalendarEdit* c = Calendar()) c->SetCustomDateFormat(value);
    // Outside loading, setting the text also selects the custom format; while loading, the
    // streamed format choice stands.
    if (!OwnerLoading()) SetDateFormat(cfCustom);
}

void TCalendarOptions::SetDateFormat(TDateFormat value) {
    FDateFormat = value;
    if (TCustomCalendarEdit* c = Calendar()) c->SetDateFormat(value);
}

void TCalendarOptions::CopyOwnerFont(TFont* date, TFont* day, TFont* header, TFont* selected) {
    // The owner's font is assigned to all four, then the header's bold and the selected day's
    // white are applied again. FOwner must be set; callers test it.
    for (TFont* f : {date, day, header, selected})
        f->Assign(FOwner->Font());
    header->SetStyle(header->Style() + fsBold);
    selected->SetColor(clWhite);
}

void TCalendarOptions::SetParentColor(bool value) {
    // Inheriting takes the owner's colour into the stored value and into an open calendar.
    if (value && FOwner) FColor = FOwner->Color();
    if (TCustomCalendarEdit* c = Calendar()) {
        c->SetParentColor(value);
        if (value && FOwner) c->SetColor(FOwner->Color());
    }
    FParentColor = value;
}

void TCalendarOptions::SetParentCtl3D(bool value) {
    // The stored 3D setting is pushed to an open calendar whether inheritance was turned on or
    // off.
    if (value && FOwner) FCtl3D = FOwner->Ctl3D();
    if (TCustomCalendarEdit* c = Calendar()) c->SetCalendarCtl3D(FCtl3D);
    FParentCtl3D = value;
}

void TCalendarOptions::SetParentFont(bool value) {
    if (value && FOwner) {
        // The guard lasts only for this block, so the four OnChange calls the copy raises do
        // nothing.
        TScopedChange copying(FCopyingFonts, true);
        CopyOwnerFont(FDateFont.get(), FDayFont.get(), FDayHeaderFont.get(),
                      FSelectedDayFont.get());
    }
    if (TCustomCalendarEdit* c = Calendar()) {
        c->SetParentFont(value);
        // The calendar's fonts are copied from the owner directly, since FontChanged was muted for
        // the stored ones.
        if (value && FOwner)
            CopyOwnerFont(c->DateFont(), c->DayFont(), c->DayHeaderFont(), c->SelectedDayFont());
    }
    FParentFont = value;
}

// Called from CreateCalendar, so a new calendar gets the edit's date and every stored option in
// one pass.
void TCalendarOptions::ApplyToCalendar() {
    if (TCustomCalendarEdit* c = Calendar()) {
        // A non-null calendar implies a non-null FOwner, as Calendar returns null without one.
        c->SetDay(FOwner->Day());
        c->SetMonth(FOwner->Month());
        c->SetYear(FOwner->Year());
        c->SetCalendarCtl3D(FCtl3D);
        c->SetCustomDateFormat(FCustomDateFormat);
        c->SetDateFormat(FDateFormat);
        c->SetDateFont(FDateFont.get());
        c->SetDayBevel(FDayBevel);
        c->SetDayBevelWidth(FDayBevelWidth);
        c->SetDayBorderStyle(FDayBorderStyle);
        c->SetDayColor(FDayColor);
        c->SetDayFont(FDayFont.get());
        c->SetDayHeaderBevel(FDayHeaderBevel);
        c->SetDayHeaderBevelWidth(FDayHeaderBevelWidth);
        c->SetDayHeaderColor(FDayHeaderColor);
        c->SetDayHeaderFont(FDayHeaderFont.get());
        c->SetColor(FColor);
        c->SetCursor(FCursor);
        c->SetMonthBevel(FMonthBevel);
        c->SetMonthBevelWidth(FMonthBevelWidth);
        c->SetNonMonthDays(FNonMonthDays);
        c->SetNonMonthDaysBevel(FNonMonthDaysBevel);
        c->SetNonMonthDaysBevelWidth(FNonMonthDaysBevelWidth);
        c->SetNonMonthDaysColorBK(FNonMonthDaysColorBK);
        c->SetNonMonthDaysColorText(FNonMonthDaysColorText);
        c->SetSaturdayTextColor(FSaturdayTextColor);
        c->SetSelectedDayBevel(FSelectedDayBevel);
        c->SetSelectedDayBevelWidth(FSelectedDayBevelWidth);
        c->SetSelectedDayBorderStyle(FSelectedDayBorderStyle);
        c->SetSelectedDayColor(FSelectedDayColor);
        c->SetSelectedDayFont(FSelectedDayFont.get());
        c->SetShowMonthButtons(FShowMonthButtons);
        c->SetShowYearButtons(FShowYearButtons);
        c->SetStartOfWeek(FStartOfWeek);
        c->SetSundayTextColor(FSundayTextColor);
        c->SetShowTodayButton(FShowTodayButton);
    }
    // The three Parent setters run last, so a set Parent flag overrides the stored colour, 3D
    // setting or fonts just pushed.
    SetParentColor(FParentColor);
    SetParentCtl3D(FParentCtl3D);
    SetParentFont(FParentFont);
}

// ---- TDropDownCalendar ----------------------------------------------------------------

TDropDownCalendar::TDropDownCalendar(TComponent* AOwner, TCustomKalendo* edit)
    : TCustomCalendarEdit(AOwner), FEdit(edit) {
    // The calendar is kept out of the tab order.
    SetTabStop(false);
}

void TDropDownCalendar::CreateParams(TCreateParams& params) {
    TCustomCalendarEdit::CreateParams(params);
    // A pop-up on the desktop, above other windows, that never takes the focus.
    params.Style = (params.Style & ~WS_CHILD) | WS_POPUP;
    params.WindowClassStyle |= CS_SAVEBITS;
    if (NewStyleControls()) params.ExStyle |= WS_EX_TOOLWINDOW;
}

void TDropDownCalendar::CreateWnd() {
    TCustomCalendarEdit::CreateWnd();
    if (ComponentState().Contains(csDesigning)) return;
    // At run time only the default handler is sent a WM_SETFOCUS; no real focus change is
    // requested.
    TMessage m{WM_SETFOCUS, 0, 0, 0};
    DefaultHandler(m);
}

void TDropDownCalendar::DateChanged() {
    // Only the parts the edit format shows are copied; with a format such as MMMM yyyy the edit's
    // day stays as it was.
    if (FEdit->HasDayField()) FEdit->SetDay(Day());
    if (FEdit->HasMonthField()) FEdit->SetMonth(Month());
    if (FEdit->HasYearField()) FEdit->SetYear(Year());
    // A day beyond MinDate/MaxDate is clamped to the limit before the base step runs.
    FEdit->KeepInRange();
    TCustomCalendarEdit::DateChanged();
}

bool TDropDownCalendar::IsDayEnabled(uint16_t year, uint16_t month, uint16_t day) {
    // Days outside the edit's range are shown as not enabled.
    return FEdit->IsDateInRange(year, month, day);
}

// A press on a greyed day says why it cannot be picked; the date stays.
void TDropDownCalendar::DayRefused(uint16_t, uint16_t, uint16_t) {
    FEdit->ShowDateMessage(FEdit->RangeMessage());
}

TDateTime TDropDownCalendar::Today() {
    return FEdit->Today();
}

bool TDropDownCalendar::CanSelectDay() {
    // A day can be picked only when the edit format has a day field.
    return FEdit->HasDayField();
}

bool TDropDownCalendar::AcceptsInput() {
    // The calendar takes input only while the edit may be modified.
    return TCustomCalendarEdit::AcceptsInput() && FEdit->CanModify();
}

void TDropDownCalendar::EndDayTracking() {
    TCustomCalendarEdit::EndDayTracking();
    // Ending a day press closes and destroys the calendar.
    FEdit->CloseUp();
}

// ---- TCustomKalendo: construction and window ------------------------------------------

TCustomKalendo::TCustomKalendo(TComponent* AOwner)
    : TCustomButtonEdit(AOwner), FCalendarOptions(std::make_unique<TCalendarOptions>(this)),
      FGridParent(std::make_unique<TDateEditGridParent>(this)),
      FButtonBitmap(std::make_unique<TBitmap>()) {
    RegisterDateEditClasses();
    LoadButtonGlyph();
    FCurrentFormat = CurrentDateLocale().ShortDateFormat;
    // In this constructor the virtual format getters resolve to this class's own, so a derived
    // control's overrides do not take part in this first blanking.
    SetBlank(true);
    FTrackModified = true;
    FModified = false;
    PublishEvent("OnBadDate", OnBadDate);
    PublishEvent("OnDropDown", OnDropDown);
    PublishEvent("OnCloseUp", OnCloseUp);
}

TCustomKalendo::~TCustomKalendo() {
    // The calendar is destroyed before the grid parent is reset.
    DestroyCalendar();
    FGridParent.reset();
}

void TCustomKalendo::Loaded() {
    TCustomButtonEdit::Loaded();
    // The grid parent becomes active only at run time and only with both a grid and a field name.
    if (!Designing() && FGridParent->Grid() && !FGridParent->Field().isEmpty())
        FGridParent->SetActive(true);
    // After streaming the edit starts blank, formatted for display; FModified is cleared last
    // because SetBlank sets it.
    SetBlank(true);
    ApplyFormat(EffectiveDisplayFormat());
    if (Designing()) SetText(Name());
    ComputeFieldFlags();
    FModified = false;
}

void TCustomKalendo::Notification(TComponent* component, TOperation operation) {
    TCustomButtonEdit::Notification(component, operation);
    // A removed grid or calendar is forgotten so no dangling pointer is kept.
    if (operation == opRemove && FGridParent && component == FGridParent->Grid())
        FGridParent->SetGrid(nullptr);
    if (operation == opRemove && component == FCalendar) FCalendar = nullptr;
}

TDateTime TCustomKalendo::Today() const {
    // TodaySource, when set, replaces the clock; the calendar's Today goes through this too.
    return TodaySource ? TodaySource() : ::Date();
}

bool TCustomKalendo::Loading() const {
    return ComponentState().Contains(csLoading);
}

void TCustomKalendo::Beep() {
    MessageBeep(0);
}

// ---- Formats --------------------------------------------------------------------------

String TCustomKalendo::EffectiveEditFormat() {
    // Both effective formats go through the virtual getters, so overrides such as a field's own
    // format are used.
    return GetCustomEditFormat();
}

String TCustomKalendo::EffectiveDisplayFormat() {
    return GetCustomDisplayFormat();
}

String TCustomKalendo::GetCustomEditFormat() {
    switch (FEditFormat) {
    case efWindowsLong:
        return CurrentDateLocale().LongDateFormat;
    case efWindowsShort:
        return CurrentDateLocale().ShortDateFormat;
    default:
        return FCustomEditFormat;
    }
}

String TCustomKalendo::GetCustomDisplayFormat() {
    switch (FDisplayFormat) {
    // dfEditFormat follows whatever the edit format yields, custom text included.
    case dfEditFormat:
        return GetCustomEditFormat();
    case dfWindowsLong:
        return CurrentDateLocale().LongDateFormat;
    case dfWindowsShort:
        return CurrentDateLocale().ShortDateFormat;
    default:
        return FCustomDisplayFormat;
    }
}

void TCustomKalendo::SetCustomEditFormat(const String& value) {
    FCustomEditFormat = value;
    // While loading, the format choice keeps its streamed value.
    if (!Loading()) SetEditFormat(efCustom);
}

void TCustomKalendo::SetCustomDisplayFormat(const String& value) {
    FCustomDisplayFormat = value;
    if (!Loading()) SetDisplayFormat(dfCustom);
}

void TCustomKalendo::SetDisplayFormat(TDisplayFormat value) {
    FDisplayFormat = value;
    // While focused at run time the text keeps the edit format and the new display format shows at
    // the next exit; otherwise the text is reformatted now.
    if (!(ComponentState().Empty() && Focused())) ApplyFormat(EffectiveDisplayFormat());
}

void TCustomKalendo::SetEditFormat(TEditFormat value) {
    FEditFormat = value;
    // The field flags depend on the edit format, so they are recomputed first.
    ComputeFieldFlags();
    if (ComponentState().Empty() && Focused())
        ApplyFormat(EffectiveEditFormat());
    else if (FDisplayFormat == dfEditFormat)
        ApplyFormat(EffectiveDisplayFormat());
}

void TCustomKalendo::ComputeFieldFlags() {
    const String format = EffectiveEditFormat();
    FHasMonthField = FHasDayField = FHasYearField = false;
    // The tests rely on the token order: kinds up to dtMonthLong are months, dtDay through
    // dtWeekdayLong set the day flag (a weekday counts), dtYear2 and dtYear4 the year. For
    // dd/MM/yyyy all three are set; for MMMM yyyy the day flag stays false.
    for (const TDateToken k : FormatTokens(format)) {
        if (k <= dtMonthLong) FHasMonthField = true;
        if (k >= dtDay && k <= dtWeekdayLong) FHasDayField = true;
        if (k == dtYear2 || k == dtYear4) FHasYearField = true;
    }
}

void TCustomKalendo::ApplyFormat(const String& format) {
    // The format is stored even when blank, so the next SetDay, SetMonth or SetYear writes in it.
    FCurrentFormat = format;
    if (FBlank) return;
    // The text is rebuilt from nothing in the new format, with notifications and tracking off, and
    // one Change follows if notifications were on when called.
    const bool notified = FNotifyChanges;
    {
        TScopedChange noNotify(FNotifyChanges, false);
        SetText(String());
        TScopedChange noTracking(FTrackModified, false);
        SetMonth(FMonth);
        SetDay(FDay);
        SetYear(FYear);
    }
    if (notified) Change();
}

// ---- Date -----------------------------------------------------------------------------

void TCustomKalendo::SetDate(TDateTime value) {
    // FDate takes the whole value first. The setters then rewrite the text, and each re-encodes
    // FDate only for a valid combination. So a passing mix such as day 31 with February leaves
    // FDate alone until the day arrives.
    FDate = value;
    uint16_t y, m, d;
    DecodeDate(value, y, m, d);
    SetYear(y);
    SetMonth(m);
    SetDay(d);
}

void TCustomKalendo::SetDay(uint16_t value) {
    // Days above 31 are ignored; 0 is allowed and stands for an empty day.
    if (value > 31) return;
    String s = Text();
    UpdateDay(s, FCurrentFormat, value);
    SetText(s);
    SelectAll();
    // Each setter marks the edit modified, subject to FTrackModified, and ends the blank state.
    SetModified(true);
    FBlank = false;
}

void TCustomKalendo::SetMonth(uint16_t value) {
    if (value > 12) return;
    String s = Text();
    UpdateMonth(s, FCurrentFormat, value);
    KeepDayInMonth(s);
    SetText(s);
    SelectAll();
    SetModified(true);
    FBlank = false;
}

void TCustomKalendo::SetYear(uint16_t value) {
    // No bound is checked for the year here.
    String s = Text();
    UpdateYear(s, FCurrentFormat, value);
    KeepDayInMonth(s);
    SetText(s);
    SelectAll();
    SetModified(true);
    FBlank = false;
}

// Without a day field in the edit format the user cannot see or mend the
// day, so a month or year change that leaves it past the month's end
// (31 January stepped to February) moves it to the month's last day.
void TCustomKalendo::KeepDayInMonth(String& text) {
    // Nothing is done while the day is shown or while month or year is still unset. For example 31
    // with month 2 of 2023 becomes 28.
    if (FHasDayField || FMonth < 1 || FMonth > 12 || FYear < 1) return;
    const uint16_t last = DaysInMonth(FMonth, FYear);
    if (FDay > last) UpdateDay(text, FCurrentFormat, last);
}

void TCustomKalendo::UpdateDay(String& text, const String& format, uint16_t day) {
    // Each Update helper re-encodes FDate with its time kept only if the new combination is valid.
    // It then stores the part, rewrites that part's fields and any weekday in the text, mirrors
    // the part in an open calendar and raises an accessibility value change.
    if (day >= 32) return;
    if (IsValidDate(FYear, FMonth, day)) FDate = EncodeDateKeepTime(FYear, FMonth, day, FDate);
    FDay = day;
    SetDayFields(text, format, FCurrentField, FYear, FMonth, FDay);
    SetWeekdayFieldsFromDate(text, format, FCurrentField, FYear, FMonth, FDay);
    if (FCalendar) FCalendar->SetDay(day);
    AccNotify(TAccEvent::ValueChanged);
}

void TCustomKalendo::UpdateMonth(String& text, const String& format, uint16_t month) {
    if (month >= 13) return;
    if (IsValidDate(FYear, month, FDay)) FDate = EncodeDateKeepTime(FYear, month, FDay, FDate);
    FMonth = month;
    SetMonthFields(text, format, FCurrentField, FYear, FMonth, FDay);
    SetWeekdayFieldsFromDate(text, format, FCurrentField, FYear, FMonth, FDay);
    if (FCalendar) FCalendar->SetMonth(month);
    AccNotify(TAccEvent::ValueChanged);
}

void TCustomKalendo::UpdateYear(String& text, const String& format, uint16_t year) {
    if (IsValidDate(year, FMonth, FDay)) FDate = EncodeDateKeepTime(year, FMonth, FDay, FDate);
    FYear = year;
    SetYearFields(text, format, FCurrentField, FYear, FMonth, FDay);
    SetWeekdayFieldsFromDate(text, format, FCurrentField, FYear, FMonth, FDay);
    if (FCalendar) FCalendar->SetYear(year);
    AccNotify(TAccEvent::ValueChanged);
}

void TCustomKalendo::UpdateWeekday(String& text, const String& format, uint16_t weekday) {
    // SetWeekdayFields may move the date to match the chosen weekday; only when it reports a
    // change are the year, month and day applied, in that order.
    uint16_t y = FYear, m = FMonth, d = FDay;
    if (SetWeekdayFields(text, format, weekday, y, m, d, FCurrentField)) {
        UpdateYear(text, format, y);
        UpdateMonth(text, format, m);
        UpdateDay(text, format, d);
    }
}

void TCustomKalendo::SetBlank(bool value) {
    FBlank = value;
    if (value) ClearToBlank();
    // Clearing or not, the edit is marked modified, subject to tracking.
    SetModified(true);
}

void TCustomKalendo::ClearToBlank() {
    double whole;
    // Only the time fraction is kept: modf splits off the whole days and abs drops the sign, so
    // 45000.75 becomes 0.75 and -1.25 becomes 0.25.
    FDate = std::abs(std::modf(FDate, &whole));
    ComputeFieldFlags();
    const TDateTime today = ::Date();
    // Parts the format shows are zeroed so the text can be empty. Parts it hides still need a
    // value the user cannot type: a zero month or year takes the system date's, and a zero day
    // becomes 1.
    if (FHasMonthField)
        FMonth = 0;
    else if (FMonth == 0)
        FMonth = MonthOf(today);
    if (FHasDayField)
        FDay = 0;
    else if (FDay == 0)
        FDay = 1;
    if (FHasYearField)
        FYear = 0;
    else if (FYear == 0)
        FYear = YearOf(today);
    FBlank = true;
    SetText(String());
}

void TCustomKalendo::SetModified(bool value) {
    if (FTrackModified) FModified = value;
}

void TCustomKalendo::SaveEntryState() {
    // After a baKeepFocus return the first entry state is kept, so Undo still goes back to the
    // date the user first entered with.
    if (!FRefocusing) {
        FEntryMonth = FMonth;
        FEntryDay = FDay;
        FEntryYear = FYear;
        FEntryBlank = FBlank;
    }
    FNotifyChanges = true;
    FModified = false;
}

void TCustomKalendo::Undo() {
    {
        // Tracking is off so the restore is not recorded as a change; FModified is cleared at the
        // end instead.
        TScopedChange noTracking(FTrackModified, false);
        SetBlank(FEntryBlank);
        if (!FEntryBlank) {
            SetMonth(FEntryMonth);
            SetDay(FEntryDay);
            SetYear(FEntryYear);
        }
    }
    SelectAll();
    FModified = false;
}

void TCustomKalendo::Change() {
    // OnChange fires only at run time with notifications on, and only when the text differs from
    // the last reported one, so reformatting to the same text raises nothing.
    if (!ComponentState().Empty() || !FNotifyChanges) return;
    const String text = Text();
    if (text != FLastChangeText) TCustomButtonEdit::Change();
    FLastChangeText = text;
}

void TCustomKalendo::DoBadDate(TBadDateAction& action) {
    OnBadDate(this, action);
}

bool TCustomKalendo::ButtonEnabled() {
    return true;
}

// Inside a grid the grid decides too: not when it publishes a ReadOnly that
// is True, nor when its options lack editing.
bool TCustomKalendo::CanModify() {
    if (ReadOnly()) return false;
    auto* grid = qobject_cast<TCustomGrid*>(Parent());
    if (!grid) return true;
    // A grid without a ReadOnly property counts as not read-only; the grid's Options are read
    // through TCustomGrid's own accessor.
    if (GetBoolProp(grid, QStringLiteral("ReadOnly")).value_or(false)) return false;
    return grid->TCustomGrid::Options().Contains(goEditing);
}

// ---- Fields and typing ----------------------------------------------------------------

void TCustomKalendo::SelectField(int index) {
    const String text = Text();
    // -1 puts the caret at the end with nothing selected.
    if (index == -1) {
        Perform(EM_SETSEL, WPARAM(text.size()), 0);
        return;
    }
    const int n = FieldCount(text);
    // Indices wrap: with three fields, 0 selects the third and 4 the first. FieldStart is 1-based,
    // hence the minus one.
    if (index == 0) index = n;
    if (index > n) index = 1;
    const int start = FieldStart(index, text) - 1;
    const int end = FieldEnd(index, text);
    Perform(EM_SETSEL, WPARAM(std::max(end, start)), LPARAM(start));
    Perform(EM_SCROLLCARET);
}

int TCustomKalendo::FieldAtCaret() {
    // SelStart is 0-based and FieldAtPos 1-based.
    return FieldAtPos(Text(), SelStart() + 1);
}

void TCustomKalendo::CommitField(String t, int s) {
    const int f = FieldAtPos(t, s + 1);
    const TDateToken k = TokenKind(f, FCurrentFormat);
    const int fs = FieldStart(f, t);
    {
        // FCurrentField names the field being edited only for this block; it goes back to its old
        // value afterwards.
        TScopedChange current(FCurrentField, f);
        const uint16_t v = GetFieldValue(f, k, t);
        // The value is routed by token kind in enum order: months, then days, weekdays, years.
        if (k <= dtMonthLong)
            UpdateMonth(t, FCurrentFormat, v);
        else if (k <= dtDay2)
            UpdateDay(t, FCurrentFormat, v);
        else if (k <= dtWeekdayLong)
            UpdateWeekday(t, FCurrentFormat, v);
        else if (k <= dtYear4)
            UpdateYear(t, FCurrentFormat, v);
    }
    KeepDayInMonth(t);
    SetText(t);
    // The caret moves by as much as the field's start moved; if an earlier month name grew from
    // May to March by two characters, the caret shifts by two.
    s += FieldStart(f, t) - fs;
    // The selection covers the rest of the field after the caret, or nothing when the caret is
    // past the text.
    const int l = t.size() >= s + 1 ? FieldEnd(f, t) - s : 0;
    Perform(EM_SETSEL, WPARAM(s + std::max(l, 0)), LPARAM(s));
    Perform(EM_SCROLLCARET);
}

void TCustomKalendo::AcceptChange() {
    SetModified(true);
    // SetBlank(false) marks modified as well; with adChanged each accepted change opens the
    // calendar.
    SetBlank(false);
    if (FAutoDropDown == adChanged) DropDown(dsChanged);
}

void TCustomKalendo::KeyPress(QChar& key) {
    // While a word is being typed, keyword handling takes every key.
    if (FKeywordEntry) {
        KeywordKeyPress(key);
        return;
    }
    // Enter confirms a typed date: one outside the range is refused here,
    // before the form's default button sees the key.
    if (key.unicode() == 13 && !DroppedDown() && FModified && OutOfRange()) {
        key = QChar();
        ShowDateMessage(RangeMessage());
        Undo();
        return;
    }
    TCustomButtonEdit::KeyPress(key);
    const ushort k = key.unicode();
    switch (k) {
    case 0:
        return;
    // Backspace deletes nothing; it selects the field before the caret.
    case 8:
        key = QChar();
        SelectField(FieldAtCaret() - 1);
        return;
    default:
        break;
    }
    if (k < 32 || k == 127) return; // clipboard shortcuts reach the edit
    const QChar typed = key;
    // The key is consumed; only the code below changes the text.
    key = QChar();
    if (!CanModify()) return;
    String t = Text();
    int s = SelStart();
    int l = SelLength();
    // A keyword entry starts only when the whole text is selected and the typed character can
    // begin one.
    if (FAllowKeywords && l == t.size() && IsDateEntryPrefix(String(typed), FKeywords)) {
        BeginKeywordEntry(typed);
        return;
    }
    const String selected = t.mid(s, l);
    // A partial selection that includes a separator is refused; the whole text may be typed over.
    if (l != t.size() && std::any_of(selected.begin(), selected.end(), IsDateSeparator)) {
        Beep();
        return;
    }
    const String ch(typed);
    if (IsDateSeparator(typed)) {
        const int f = FieldAtPos(t, s + 1);
        // A separator is taken only if the format allows it after the current field.
        if (!GetSeparatorAfter(f, FCurrentFormat).contains(typed)) {
            Beep();
            return;
        }
        FixSeparatorAfter(f, t, s, l, FCurrentFormat);
    } else {
        TypeIntoField(ch, t, l, s, FCurrentFormat);
        int f = FieldAtPos(t, s + 1);
        const TDateToken k1 = TokenKind(f, FCurrentFormat);
        const String field = GetField(f, t);
        // A field that is neither a lone zero nor valid makes the character start the next field
        // instead. The text is read again from the control, the separator is fixed and the
        // character is typed once more. If either field is then invalid, or the caret went back a
        // field, the key is refused.
        if (!IsLoneZero(field, k1) && !IsValidFieldText(field, k1)) {
            // The character may start the next field instead.
            t = Text();
            s = SelStart();
            l = SelLength();
            f = FieldAtPos(t, s + 1);
            FixSeparatorAfter(f, t, s, l, FCurrentFormat);
            TypeIntoField(ch, t, l, s, FCurrentFormat);
            if (!IsValidFieldText(GetField(f, t), TokenKind(f, FCurrentFormat))) {
                Beep();
                return;
            }
            const int f2 = FieldAtPos(t, s + 1);
            const TDateToken k2 = TokenKind(f2, FCurrentFormat);
            const String field2 = GetField(f2, t);
            if (!IsLoneZero(field2, k2) && (f > f2 || !IsValidFieldText(field2, k2))) {
                Beep();
                return;
            }
        }
    }
    // The field at the caret is committed, then the change accepted.
    CommitField(t, s);
    AcceptChange();
}

void TCustomKalendo::DeleteKey(WORD& key) {
    // The key is always consumed, even when nothing is deleted.
    key = 0;
    if (!CanModify()) return;
    const String text = Text();
    const int s = SelStart();
    const int l = SelLength();
    // With the whole text selected and CanBeBlank set, Delete empties the edit, raises Change and
    // opens the calendar under adChanged.
    if (l == text.size() && FCanBeBlank) {
        SetBlank(true);
        SetText(String());
        Change();
        if (FAutoDropDown == adChanged) DropDown(dsChanged);
        return;
    }
    const String selected = text.mid(s, l);
    // Deleting is refused while unfocused or across a separator.
    if (!Focused() || std::any_of(selected.begin(), selected.end(), IsDateSeparator)) {
        Beep();
        return;
    }
    // Only characters of the field at the caret may go: Delete before a
    // separator (or at the end) removes nothing, so two fields never merge.
    const int f = FieldAtPos(text, s + 1);
    const int fieldStart = FieldStart(f, text) - 1; // 0-based
    const int fieldEnd = FieldEnd(f, text);         // 0-based, exclusive
    // With no selection one character after the caret goes. In 12/05/2024 with the caret at 2 the
    // first field ends at 2, so 3 > 2 refuses the key.
    const int count = l > 0 ? l : 1;
    if (s < fieldStart || s + count > fieldEnd) {
        Beep();
        return;
    }
    // The field is judged by what is left of it; an emptied field is
    // refused as such rather than read as its neighbour's text.
    String field = GetField(f, text);
    // What remains of the field must still be valid: removing the 1 of 12 leaves 2.
    field.remove(s - fieldStart, count);
    if (!IsValidFieldText(field, TokenKind(f, FCurrentFormat))) {
        Beep();
        return;
    }
    String t = text;
    t.remove(s, count);
    CommitField(t, s);
    AcceptChange();
}

void TCustomKalendo::KeyDown(WORD& key, TShiftState shift) {
    TCustomButtonEdit::KeyDown(key, shift);
    // With the calendar open the arrows walk its days and the page keys its
    // months, each step a pick as a click would make it; Enter keeps the day,
    // Esc closes the calendar.
    if (FCalendar && FCalendar->Visible() && !shift.Contains(ssAlt) && !shift.Contains(ssCtrl)) {
        int days = 0, months = 0;
        switch (key) {
        case VK_LEFT:
            days = -1;
            break;
        case VK_RIGHT:
            days = 1;
            break;
        case VK_UP:
            days = -7;
            break;
        case VK_DOWN:
            days = 7;
            break;
        case VK_PRIOR:
            months = -1;
            break;
        case VK_NEXT:
            months = 1;
            break;
        default:
            break;
        }
        if (days != 0 || months != 0) {
            key = 0;
            if (!CanModify()) return;
            // Steps start from the calendar's date, not the edit's.
            TCustomCalendarEdit* c = FCalendar;
            int y = c->Year(), m = c->Month(), d = c->Day();
            TDateTime target = 0;
            if (months != 0) {
                m += months;
                // Month steps wrap the year and clamp the day: 31 March with Page Up gives 29
                // February 2024.
                if (m < 1) m = 12, --y;
                if (m > 12) m = 1, ++y;
                d = std::min<int>(d, DaysInMonth(uint16_t(m), uint16_t(y)));
                if (!TryEncodeDate(y, m, d, target)) return;
            } else {
                if (!TryEncodeDate(y, m, d, target)) return;
                // Day steps add whole days to the encoded date, so Down from 28 January reaches 4
                // February.
                target += days;
            }
            uint16_t ty, tm, td;
            DecodeDate(target, ty, tm, td);
            // Years outside 1 to 9999 are ignored silently; dates outside the range beep.
            if (ty < 1 || ty > 9999) return;
            if (!IsDateInRange(ty, tm, td)) {
                Beep();
                return;
            }
            c->SetDate(target);
            // DateChanged copies the date into the edit just as a pick does.
            c->DateChanged();
            return;
        }
    }
    switch (key) {
    case 0:
    case VK_TAB:
        return;
    case VK_LEFT:
    case VK_RIGHT:
        // Typed words are edited as plain text.
        if (FKeywordEntry) return;
        // Plain arrows jump between fields with wrapping; with Shift the edit extends the
        // selection.
        if (!shift.Contains(ssShift)) {
            SelectField(FieldAtCaret() + (key == VK_LEFT ? -1 : 1));
            key = 0;
            return;
        }
        break;
    case VK_DELETE:
        if (FKeywordEntry) {
            key = 0;
            KeywordDelete(true);
            return;
        }
        DeleteKey(key);
        return;
    default:
        break;
    }
    // Any other key is dropped when the edit may not be modified.
    if (!CanModify()) key = 0;
}

// ---- Focus ----------------------------------------------------------------------------

void TCustomKalendo::FocusLeaves() {
    // An entry typed as a word is confirmed by leaving; a refused one has
    // said so, and no second message follows for the same exit.
    const bool told = FKeywordEntry && !ApplyKeywordEntry();
    // The refused-keyword case still runs the checks below, but its range message is not repeated.
    HideFocusedButton();
    TBadDateAction action = baRestore;
    // An empty text is no bad date: with CanBeBlank it is a value, and
    // without it the edit was blank on entry (a null field) and nothing was
    // typed, since every accepted keystroke leaves a date text behind.
    if (!Text().isEmpty() && !IsValidDate(FYear, FMonth, FDay)) {
        // The OnBadDate handler may change the action, which starts as baRestore.
        DoBadDate(action);
        if (action == baKeepFocus) {
            // The entry state survives the return: the next focus entry
            // clears the flag instead of saving the state again.
            FRefocusing = true;
            ExitValidated(action);
            QPointer<TCustomKalendo> self(this);
            // The focus goes back once the current focus change is over.
            QMetaObject::invokeMethod(
                Widget(),
                [self] {
                    if (self && self->CanFocus()) self->SetFocus();
                },
                Qt::QueuedConnection);
            return;
        }
        // A handler may have mended the date; if it is still invalid the entry date comes back.
        if (!IsValidDate(FYear, FMonth, FDay)) Undo();
    } else if (FModified && OutOfRange()) {
        // A valid but out-of-range change is explained, unless a keyword refusal already spoke,
        // and undone.
        if (!told) ShowDateMessage(RangeMessage());
        Undo();
    }
    ExitValidated(action);
}

void TCustomKalendo::ExitValidated(TBadDateAction) {
    FinishExit();
}

void TCustomKalendo::FinishExit() {
    // Exit steps run in this order: button released, OnExit raised, display format applied, text
    // selected, grid hiding or repaint, and the modified flag cleared.
    ReleaseButton();
    DoExit();
    ApplyFormat(EffectiveDisplayFormat());
    SelectAll();
    HideInGridOrRepaint();
    FModified = false;
}

// ---- Drop-down ------------------------------------------------------------------------

TCustomCalendarEdit* TCustomKalendo::GetCalendar() {
    return FCalendar;
}

TWinControl* TCustomKalendo::GetDropDownControl() {
    return FCalendar;
}

void TCustomKalendo::CreateCalendar() {
    // Only one calendar exists at a time; it is created hidden and gets the stored options after
    // parenting.
    if (FCalendar) return;
    FCalendar = new TDropDownCalendar(this, this);
    FCalendar->SetVisible(false);
    FCalendar->SetParent(this);
    FCalendarOptions->ApplyToCalendar();
}

void TCustomKalendo::DropDown(TDropDownState state) {
    if (!FCalendar) CreateCalendar();
    // OnDropDown fires only when the calendar was not already showing, with the reason passed as
    // state.
    if (FCalendar && !FCalendar->Visible()) OnDropDown(this, state);
    ShowCalendar();
}

void TCustomKalendo::DropDownByButton() {
    DropDown(dsUser);
}

void TCustomKalendo::ShowCalendar() {
    TDropDownCalendar* c = FCalendar;
    if (!c || c->Visible()) return;
    // The calendar is laid out before it opens above or below, left or right of the edit, as the
    // options align it.
    c->Relayout();
    ShowDropDownWindow(c, FCalendarOptions->AlignVertically() == daTop,
                       FCalendarOptions->AlignHorizontally() == daRight);
}

void TCustomKalendo::CloseUp() {
    if (!FCalendar || !FCalendar->Visible()) return;
    // OnCloseUp fires only for a visible calendar.
    OnCloseUp(this);
    DestroyCalendar();
}

void TCustomKalendo::DestroyCalendar() {
    if (!FCalendar) return;
    TDropDownCalendar* c = FCalendar;
    // FCalendar is cleared before the calendar is hidden, so anything reached from here already
    // sees no calendar.
    FCalendar = nullptr;
    if (c->Visible()) {
        c->SetVisible(false);
        AccNotify(TAccEvent::StateChanged);
    }
    // The calendar may be the one asking (a day picked): it goes once its
    // message is handled.
    c->deleteLater();
}

// ---- Button ---------------------------------------------------------------------------

void TCustomKalendo::LoadButtonGlyph() {
    // bsComboAuto picks the new or old arrow by NewStyleControls; bsCustom empties the bitmap, so
    // choosing it by style alone drops any glyph.
    switch (FButtonStyle) {
    case bsCalendar:
        FButtonBitmap->LoadFromResourceName(QStringLiteral("DateEditCalendar"));
        break;
    case bsComboNew:
        FButtonBitmap->LoadFromResourceName(QStringLiteral("DateEditComboNew"));
        break;
    case bsComboOld:
        FButtonBitmap->LoadFromResourceName(QStringLiteral("DateEditComboOld"));
        break;
    case bsComboAuto:
        FButtonBitmap->LoadFromResourceName(NewStyleControls()
                                                ? QStringLiteral("DateEditComboNew")
                                                : QStringLiteral("DateEditComboOld"));
        break;
    case bsCustom:
        FButtonBitmap->SetImage(QImage());
        break;
    }
}

void TCustomKalendo::SetButtonStyle(TDropDownButtonStyle value) {
    FButtonStyle = value;
    LoadButtonGlyph();
    Invalidate();
}

void TCustomKalendo::SetButtonBitmap(TBitmap* value) {
    FButtonBitmap->Assign(value);
    // SetButtonBitmap sets the style without reloading the glyph, so the assigned image is kept;
    // while loading the streamed style stands.
    if (!Loading()) FButtonStyle = bsCustom;
    Invalidate();
}

void TCustomKalendo::SetButtonDisplay(TButtonDisplay value) {
    FButtonDisplay = value;
    // Button visibility changes the text area, so the edit rect is recomputed.
    SetEditRect();
    Invalidate();
}

TCustomButtonEdit::TButtonShow TCustomKalendo::ButtonShow() const {
    // The cast below maps the three values one to one; if either enum changes, this fails to
    // compile.
    static_assert(int(TButtonShow::Never) == bdNever && int(TButtonShow::Always) == bdAlways &&
                  int(TButtonShow::Focused) == bdFocused);
    return TButtonShow(int(FButtonDisplay));
}

void TCustomKalendo::DrawButton(HDC dc, const TRect& r) {
    // The glyph is drawn enabled only when both ButtonEnabled and the control allow it.
    DrawGlyphButton(r, dc, FButtonBitmap.get(), Pressed(), ButtonEnabled() && Enabled(), clBlack);
}

// ---- Mouse ----------------------------------------------------------------------------

void TCustomKalendo::TextMouseUp() {
    // A click that selected nothing selects the whole field under the caret.
    if (SelLength() == 0) SelectField(FieldAtCaret());
}

// ---- Messages -------------------------------------------------------------------------

void TCustomKalendo::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_PASTE:
    case WM_CUT:
        // Paste and cut are blocked when the edit may not be modified; otherwise the edit handles
        // them.
        if (!CanModify()) return;
        break;
    case WM_CLEAR: {
        // Deleting the selection (the context menu's Delete) follows the
        // Delete key's rules, so no field loses part of itself.
        WORD key = VK_DELETE;
        DeleteKey(key);
        return;
    }
    case WM_UNDO:
    case EM_UNDO:
        // The edit's own undo would bring back a text that no field matches;
        // undoing gives the date of focus entry back.
        if (CanModify()) Undo();
        return;
    case EM_CANUNDO:
        // The edit reports undo as possible only for a modified, modifiable date.
        m.Result = FModified && CanModify();
        return;
    case CM_ENTER:
        // FRefocusing is cleared only after SaveEntryState has read it.
        FKeywordEntry = false;
        SaveEntryState();
        FRefocusing = false;
        // The field flags follow the edit format in use, whatever set it.
        ComputeFieldFlags();
        if (FAutoDropDown == adFocused) DropDown(dsFocused);
        Invalidate();
        ApplyFormat(EffectiveEditFormat());
        SelectField(1);
        if (!Focused() && CanFocus()) SetFocus();
        SetEditRect();
        TCustomButtonEdit::WndProc(m);
        // The first field is selected again after the base handling of the message.
        SelectField(1);
        return;
    case CM_EXIT:
        FocusLeaves();
        return;
    case CM_FONTCHANGED:
        TCustomButtonEdit::WndProc(m);
        // Inheriting calendar options follow the edit's new font, colour or 3D setting.
        if (FCalendarOptions->ParentFont()) FCalendarOptions->SetParentFont(true);
        return;
    case CM_COLORCHANGED:
        TCustomButtonEdit::WndProc(m);
        if (FCalendarOptions->ParentColor()) FCalendarOptions->SetParentColor(true);
        return;
    case CM_CTL3DCHANGED:
        TCustomButtonEdit::WndProc(m);
        if (FCalendarOptions->ParentCtl3D()) FCalendarOptions->SetParentCtl3D(true);
        return;
    default:
        break;
    }
    TCustomButtonEdit::WndProc(m);
}

// ---- Keywords and the date range ------------------------------------------------------

void TCustomKalendo::SetAllowKeywords(bool value) {
    FAllowKeywords = value;
    // Turning keywords off during an entry cancels it.
    if (!value && FKeywordEntry) CancelKeywordEntry();
}

void TCustomKalendo::SetMinDate(TDateTime value) {
    FMinDate = value;
    // The open calendar is repainted so its greyed days follow the new limit.
    if (FCalendar) FCalendar->Invalidate();
}

void TCustomKalendo::SetMaxDate(TDateTime value) {
    FMaxDate = value;
    if (FCalendar) FCalendar->Invalidate();
}

namespace {
// A day as one comparable number; dates are compared by their day only.
int DayKey(uint16_t year, uint16_t month, uint16_t day) {
    // For example 2024, 3, 5 gives 20240305; with month and day below 100 the order of keys
    // matches the order of days, and any time part is ignored.
    return int(year) * 10000 + int(month) * 100 + int(day);
}

int DayKey(TDateTime date) {
    uint16_t y, m, d;
    DecodeDate(date, y, m, d);
    return DayKey(y, m, d);
}
} // namespace

bool TCustomKalendo::IsDateInRange(uint16_t year, uint16_t month, uint16_t day) const {
    const int key = DayKey(year, month, day);
    // A limit of 0 is off.
    if (FMinDate != 0 && key < DayKey(FMinDate)) return false;
    if (FMaxDate != 0 && key > DayKey(FMaxDate)) return false;
    return true;
}

bool TCustomKalendo::OutOfRange() const {
    // A blank or invalid date is never out of range.
    return !FBlank && IsValidDate(FYear, FMonth, FDay) && !IsDateInRange(FYear, FMonth, FDay);
}

String TCustomKalendo::RangeMessage() const {
    // EffectiveEditFormat is not const, hence the cast; the limits are shown in the edit format.
    const String format = const_cast<TCustomKalendo*>(this)->EffectiveEditFormat();
    const auto text = [&format](TDateTime date) {
        uint16_t y, m, d;
        DecodeDate(date, y, m, d);
        return FormatDateFields(format, y, m, d);
    };
    if (FMinDate != 0 && FMaxDate != 0)
        return QStringLiteral("The date must lie between %1 and %2.")
            .arg(text(FMinDate), text(FMaxDate));
    if (FMinDate != 0)
        return QStringLiteral("The date must be on or after %1.").arg(text(FMinDate));
    return QStringLiteral("The date must be on or before %1.").arg(text(FMaxDate));
}

void TCustomKalendo::KeepInRange() {
    if (!OutOfRange()) return;
    const int key = DayKey(FYear, FMonth, FDay);
    // A date below MinDate goes to MinDate, any other to MaxDate: with MinDate 10 January 2024, 5
    // January becomes 10 January.
    const TDateTime limit = FMinDate != 0 && key < DayKey(FMinDate) ? FMinDate : FMaxDate;
    uint16_t y, m, d;
    DecodeDate(limit, y, m, d);
    SetYear(y);
    SetMonth(m);
    SetDay(d);
}

void TCustomKalendo::ShowDateMessage(const String& message) {
    // Queued, so that a message box never opens in the middle of a focus
    // change or a mouse press of the calendar.
    QWidget* widget = Widget();
    if (!widget) {
        // Without a widget to queue on, the message is shown at once.
        Application()->ShowException(Exception(message));
        return;
    }
    QMetaObject::invokeMethod(
        widget, [message] { Application()->ShowException(Exception(message)); },
        Qt::QueuedConnection);
}

void TCustomKalendo::BeginKeywordEntry(QChar typed) {
    FKeywordEntry = true;
    // The typed character becomes the whole text with the caret after it.
    SetKeywordText(String(typed), 1);
}

void TCustomKalendo::SetKeywordText(const String& text, int caret) {
    {
        // Keyword text raises no OnChange.
        TScopedChange noNotify(FNotifyChanges, false);
        SetText(text);
    }
    Perform(EM_SETSEL, WPARAM(caret), LPARAM(caret));
}

void TCustomKalendo::KeywordKeyPress(QChar& key) {
    // TCustomEdit's KeyPress is called directly, skipping TCustomButtonEdit's.
    TCustomEdit::KeyPress(key);
    const ushort k = key.unicode();
    if (k == 0) return;
    // Control characters other than Backspace, Tab, Enter and Esc pass through unconsumed.
    if (k < 32 && k != 8 && k != 9 && k != 13 && k != 27) return; // clipboard shortcuts
    key = QChar();
    switch (k) {
    case 8:
        KeywordDelete(false);
        return;
    case 9:
        return;
    case 13: {
        // A refusal is already explained by ApplyKeywordEntry, so its result is not needed.
        ApplyKeywordEntry();
        return;
    }
    case 27:
        CancelKeywordEntry();
        return;
    default:
        break;
    }
    String t = Text();
    const int s = SelStart();
    // The selection is replaced by the character, and the text must still begin a valid entry: +
    // then 7 gives +7.
    t.replace(s, SelLength(), QChar(k));
    if (!IsDateEntryPrefix(t, FKeywords)) {
        Beep();
        return;
    }
    SetKeywordText(t, s + 1);
}

void TCustomKalendo::KeywordDelete(bool forward) {
    String t = Text();
    int s = SelStart();
    const int l = SelLength();
    // The selection goes, or one character forward or back; with nothing to delete the text stays.
    if (l > 0) {
        t.remove(s, l);
    } else if (forward && s < t.size()) {
        t.remove(s, 1);
    } else if (!forward && s > 0) {
        t.remove(--s, 1);
    } else {
        return;
    }
    if (t.isEmpty()) {
        // Deleting the last character ends keyword mode.
        CancelKeywordEntry();
        return;
    }
    SetKeywordText(t, s);
}

void TCustomKalendo::CancelKeywordEntry() {
    FKeywordEntry = false;
    // A blank edit returns to empty text; otherwise the text is rebuilt from the unchanged date in
    // the current format.
    if (FBlank) {
        TScopedChange noNotify(FNotifyChanges, false);
        SetText(String());
    } else {
        ApplyFormat(FCurrentFormat);
    }
    SelectAll();
}

bool TCustomKalendo::ApplyKeywordEntry() {
    const String entry = Text().trimmed();
    TDateTime date = 0;
    String refusal;
    // The entry is read relative to Today, so TodaySource applies. An unreadable entry or an
    // out-of-range date cancels the entry and shows a queued message.
    if (!ParseDateEntry(entry, Today(), date, FKeywords)) {
        refusal = QStringLiteral("'%1' is not a date. Type %2, %3, %4 or a count of days such as "
                                 "+7 or -3 (+2w weeks, +1m months, +1y years).")
                      .arg(entry, FKeywords.Today, FKeywords.Tomorrow, FKeywords.Yesterday);
    } else {
        uint16_t y, m, d;
        DecodeDate(date, y, m, d);
        if (!IsDateInRange(y, m, d)) {
            refusal = RangeMessage();
        } else {
            FKeywordEntry = false;
            // Success sets the date, selects it and accepts the change, including any adChanged
            // drop-down.
            ApplyDateParts(y, m, d);
            SelectAll();
            AcceptChange();
            return true;
        }
    }
    CancelKeywordEntry();
    ShowDateMessage(refusal);
    return false;
}

void TCustomKalendo::ApplyDateParts(uint16_t year, uint16_t month, uint16_t day) {
    {
        // Month, day and year are written with notifications off, then one Change reports the new
        // text.
        TScopedChange noNotify(FNotifyChanges, false);
        SetText(String());
        SetMonth(month);
        SetDay(day);
        SetYear(year);
    }
    Change();
}

// ---- TKalendo -------------------------------------------------------------------------

TKalendo::TKalendo(TComponent* AOwner) : TCustomKalendo(AOwner) {
}

void RegisterDateEditClasses() {
    // The static flag makes registration run once.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterEditClasses();
    RegisterGridHostClasses();
    RegisterClasses<TKalendo>();
}

// ---- Accessibility ---------------------------------------------------------------------

String TCustomKalendo::AccValue() const {
    // A blank or invalid date has no value; otherwise it reads as a zero-padded year-month-day,
    // for example 2024, 3, 5 gives 2024-03-05.
    if (FBlank || !IsValidDate(FYear, FMonth, FDay)) return {};
    return QStringLiteral("%1-%2-%3")
        .arg(FYear, 4, 10, QChar('0'))
        .arg(FMonth, 2, 10, QChar('0'))
        .arg(FDay, 2, 10, QChar('0'));
}
