/*
 * Implements the month calendar panel: a caption line with month and year step buttons, a weekday
 * header, a six-by-seven day grid and an optional Today button. LayoutPass is the one place that
 * both measures and draws. Relayout runs it on a canvas without a device to size the control, and
 * Paint runs it on the real canvas; both store the rectangles, cell size and grid top that
 * hit-testing and accessibility read later. The date is held in FDate plus FYear, FMonth and FDay,
 * and FFirstDay maps grid cells to day numbers, so it is recomputed whenever month, year or start
 * of week change. A mouse press starts one of three capture-held tracking modes (step buttons,
 * days, Today) that WM_MOUSEMOVE and WM_LBUTTONUP continue, and every user change is reported
 * through the virtual DateChanged.
 */
#include "DatCal.h"

#include "Gdi.h"
#include "ScopedChange.h"
#include "WinApi.h"

#include <algorithm>

namespace {
// Identifier of the only timer this control sets; WM_TIMER checks it before stepping.
constexpr UINT kRepeatTimer = 1;
// Interval between repeated steps while a step button is held.
constexpr UINT kRepeatMilliseconds = 200;

// bvLowered gives shadow as top and highlight as bottom; any other bevel, bvNone included, gets
// the raised pair.
void BevelColors(TPanelBevel bevel, TColor& top, TColor& bottom) {
    if (bevel == bvLowered) {
        top = clBtnShadow;
        bottom = clBtnHighlight;
    } else {
        top = clBtnHighlight;
        bottom = clBtnShadow;
    }
}

void Bevel(TCanvas* canvas, TRect& r, TPanelBevel bevel, int width) {
    TColor top, bottom;
    BevelColors(bevel, top, bottom);
    Frame3D(canvas, r, top, bottom, width);
}

// Ceiling of a / 7 for the cell width; a negative a gives at most 0.
int CeilSeventh(int a) {
    // For a = 200: (200 + 6) / 7 = 29; for a = -10: -(10 / 7) = -1.
    return a > 0 ? (a + 6) / 7 : -((-a) / 7);
}
} // namespace

// ---- Construction -------------------------------------------------------------------

TCustomCalendarEdit::TCustomCalendarEdit(TComponent* AOwner)
    : TCustomPanel(AOwner), FDateFont(std::make_unique<TFont>()),
      FDayFont(std::make_unique<TFont>()), FDayHeaderFont(std::make_unique<TFont>()),
      FSelectedDayFont(std::make_unique<TFont>()), FGlyph(std::make_unique<TBitmap>()) {
    // The panel keeps a single border but drops its own 3D look; the calendar's raised look comes
    // from the bevels that SetCalendarCtl3D sets.
    SetBorderStyle(bsSingle);
    SetParentCtl3D(false);
    SetCtl3D(false);
    SetCalendarCtl3D(true);
    // The custom format starts as the locale's long format, the same text cfWindowsLong gives.
    FCustomDateFormat = CurrentDateLocale().LongDateFormat;
    FDayHeaderFont->SetStyle(FDayHeaderFont->Style() + fsBold);
    FSelectedDayFont->SetColor(clWhite);
    // A change to any of the four fonts re-measures the control through FontChanged; Relayout does
    // nothing until there is a parent.
    for (TFont* f : {FDateFont.get(), FDayFont.get(), FDayHeaderFont.get(), FSelectedDayFont.get()})
        f->OnChange = [this](TObject*) { FontChanged(); };
    FDate = ::Date();
    FMonth = MonthOf(FDate);
    FYear = YearOf(FDate);
    // FDate is today but no day is selected: DrawDayCell highlights no cell and AccCurrentCell
    // reports none while FDay is 0.
    FDay = 0;
    ComputeFirstDay();
}

TCustomCalendarEdit::~TCustomCalendarEdit() {
    // A step button held during destruction leaves the repeat timer running, so it is stopped
    // here.
    if (FTimerRunning) KillTimer(this, kRepeatTimer);
    // The fonts are members and are destroyed only after this body, so their handlers, which
    // capture this, are cleared first.
    for (TFont* f : {FDateFont.get(), FDayFont.get(), FDayHeaderFont.get(), FSelectedDayFont.get()})
        f->OnChange.Clear();
}

void TCustomCalendarEdit::FontChanged() {
    Relayout();
}

// ---- The operations subclasses extend -------------------------------------------------

void TCustomCalendarEdit::DateChanged() {
    // The Set* methods never call this; only user actions in this file do: steps, timer ticks, day
    // picks and Today.
    OnChange(this);
}

bool TCustomCalendarEdit::CanSelectDay() {
    return true;
}

bool TCustomCalendarEdit::AcceptsInput() {
    return true;
}

void TCustomCalendarEdit::EndDayTracking() {
    // (-1, -1) lies left of every cell, so DayAtPoint gives 0 and no day is picked; the base only
    // ends tracking.
    SelectDayAt(-1, -1);
    EndTracking();
}

bool TCustomCalendarEdit::IsDayEnabled(uint16_t, uint16_t, uint16_t) {
    return true;
}

void TCustomCalendarEdit::DayRefused(uint16_t, uint16_t, uint16_t) {
}

TDateTime TCustomCalendarEdit::Today() {
    return ::Date();
}

void TCustomCalendarEdit::EndTracking() {
    FButtonTracking = false;
    FDayTracking = false;
    FTodayTracking = false;
    // Capture is released only if this control still holds it.
    if (GetCapture() == this) ReleaseCapture();
}

// ---- Appearance -----------------------------------------------------------------------

void TCustomCalendarEdit::SetCalendarCtl3D(bool value) {
    FCtl3D = value;
    // Both bevels follow the flag; FCtl3D only records it for the getter.
    SetBevelInner(value ? bvRaised : bvNone);
    SetBevelOuter(value ? bvRaised : bvNone);
}

String TCustomCalendarEdit::CaptionFormat() const {
    switch (FDateFormat) {
    case cfWindowsLong:
        return CurrentDateLocale().LongDateFormat;
    case cfWindowsShort:
        return CurrentDateLocale().ShortDateFormat;
    default:
        return FCustomDateFormat;
    }
}

void TCustomCalendarEdit::SetCustomDateFormat(const String& value) {
    FCustomDateFormat = value;
    // While the form is loading, the streamed FDateFormat is kept; otherwise setting a custom
    // format switches to it.
    if (!ComponentState().Contains(csLoading)) FDateFormat = cfCustom;
    Relayout();
}

void TCustomCalendarEdit::SetDateFormat(TDateFormat value) {
    FDateFormat = value;
    Relayout();
}

void TCustomCalendarEdit::SetMonthBevel(TPanelBevel value) {
    FMonthBevel = value;
    Relayout();
}

void TCustomCalendarEdit::SetMonthBevelWidth(int value) {
    FMonthBevelWidth = value;
    Relayout();
}

void TCustomCalendarEdit::SetSelectedDayBevel(TPanelBevel value) {
    FSelectedDayBevel = value;
    // Only the selected cell uses these settings, so only its rectangle from the last paint is
    // redrawn.
    InvalidateRect(FSelectedDayRect);
}

void TCustomCalendarEdit::SetSelectedDayBevelWidth(int value) {
    FSelectedDayBevelWidth = value;
    InvalidateRect(FSelectedDayRect);
}

void TCustomCalendarEdit::SetSelectedDayColor(TColor value) {
    FSelectedDayColor = value;
    InvalidateRect(FSelectedDayRect);
}

void TCustomCalendarEdit::SetStartOfWeek(TStartOfWeek value) {
    FStartOfWeek = value;
    // The grid offset and the header order both depend on the start of week, so the whole control
    // is repainted.
    ComputeFirstDay();
    Invalidate();
}

void TCustomCalendarEdit::SetShowTodayButton(bool value) {
    FShowTodayButton = value;
    Relayout();
}

String TCustomCalendarEdit::TodayCaption() const {
    String word = TDateKeywords::ForLocale().Today;
    // An empty word is returned as it is; otherwise only the first character is upper-cased.
    if (!word.isEmpty()) word[0] = word[0].toUpper();
    return word;
}

void TCustomCalendarEdit::InvalidateRect(const TRect& r) {
    // A bevel around the stored rectangle is redrawn with it.
    TRect area = r;
    InflateRect(area, 4, 4);
    ::InvalidateRect(this, &area, false);
}

// ---- Date -----------------------------------------------------------------------------

void TCustomCalendarEdit::ComputeFirstDay() {
    // FFirstDay stays 0 when the year and month cannot form a date, such as month 0.
    FFirstDay = 0;
    if (!IsValidDate(FYear, FMonth, 1)) return;
    const int w = DayOfWeek(EncodeDate(FYear, FMonth, 1));
    // v counts the cells before day 1 in the first row, with DayOfWeek giving 1 for Sunday. With
    // int(FStartOfWeek) 0 and a month that starts on Wednesday (w = 4): v = 3 and FFirstDay = -2,
    // so the first row holds grid numbers -2..4.
    const int v = (w - 1 - int(FStartOfWeek) + 7) % 7;
    FFirstDay = 1 - v;
}

void TCustomCalendarEdit::SetDate(TDateTime value) {
    // FDate takes the new value first, so each setter below that re-encodes it keeps this value's
    // time of day. Year, month and day then follow one at a time, and a step whose interim
    // combination is no valid date leaves FDate as it is.
    FDate = value;
    uint16_t y, m, d;
    DecodeDate(value, y, m, d);
    SetYear(y);
    SetMonth(m);
    SetDay(d);
}

// Painting goes through the next paint of the control: the changed cells
// and the caption are invalidated rather than drawn at once.
void TCustomCalendarEdit::SetDay(uint16_t value) {
    // Values of 32 and above are ignored. A day the month lacks, such as 31 in April, is still
    // stored in FDay, but FDate keeps its previous value.
    if (value == FDay || value >= 32) return;
    if (IsValidDate(FYear, FMonth, value)) FDate = EncodeDateKeepTime(FYear, FMonth, value, FDate);
    FDay = value;
    ComputeFirstDay();
    ::InvalidateRect(this, &FDaysRect, false);
    InvalidateRect(FCaptionRect);
    AccCurrentDayChanged();
}

void TCustomCalendarEdit::SetMonth(uint16_t value) {
    // 0 is mapped before the range check, so it is never rejected.
    if (value == 0) value = MonthOf(::Date());
    if (value == FMonth || value >= 13) return;
    if (IsValidDate(FYear, value, FDay)) FDate = EncodeDateKeepTime(FYear, value, FDay, FDate);
    FMonth = value;
    ComputeFirstDay();
    ::InvalidateRect(this, &FDaysRect, false);
    InvalidateRect(FCaptionRect);
    // The accessible name holds the month and year, and the rows change because FFirstDay moved.
    AccNotify(TAccEvent::NameChanged);
    AccNotify(TAccEvent::RowsChanged);
    AccCurrentDayChanged();
}

void TCustomCalendarEdit::SetYear(uint16_t value) {
    // Unlike SetMonth, the equality test comes before 0 is mapped to the current year.
    if (value == FYear) return;
    if (value == 0) value = YearOf(::Date());
    if (IsValidDate(value, FMonth, FDay)) FDate = EncodeDateKeepTime(value, FMonth, FDay, FDate);
    FYear = value;
    ComputeFirstDay();
    ::InvalidateRect(this, &FDaysRect, false);
    InvalidateRect(FCaptionRect);
    AccNotify(TAccEvent::NameChanged);
    AccNotify(TAccEvent::RowsChanged);
    AccCurrentDayChanged();
}

// ---- Layout and painting --------------------------------------------------------------

int TCustomCalendarEdit::MonthBevelOffset() const {
    // Inset of the day grid on each side; widths and heights add it twice.
    return FMonthBevel != bvNone ? FMonthBevelWidth : 0;
}

int TCustomCalendarEdit::ColumnWeekday(int col) const {
    // Maps grid column 1..7 to weekday 1..7 (1 Sunday, 7 Saturday, as LayoutPass colours them).
    // With int(FStartOfWeek) 1, column 7 gives (6 + 1) % 7 + 1 = 1, so Sunday comes last.
    return ((col - 1) + int(FStartOfWeek)) % 7 + 1;
}

void TCustomCalendarEdit::Relayout() {
    // FInLayout stops a pass from starting another; TScopedChange restores it on exit.
    if (!Parent() || FInLayout) return;
    TScopedChange inLayout(FInLayout, true);
    // Starting from 0, each step of a pass only grows the size to what its contents need.
    int width = 0, height = 0;
    // A canvas without a painter, so LayoutPass measures and draws nothing.
    TCanvas measure;
    LayoutPass(&measure, width, height);
    // Once more at the final size, so that the button and caption places
    // are those the next paint will use.
    LayoutPass(&measure, width, height);
    SetBounds(Left(), Top(), width, height);
    Invalidate();
}

void TCustomCalendarEdit::Paint() {
    TCustomPanel::Paint();
    int width = Width(), height = Height();
    LayoutPass(Canvas(), width, height);
    // The pass starts at the current size and only grows it; the control is resized only when the
    // content needs more room.
    if (width != Width() || height != Height()) SetBounds(Left(), Top(), width, height);
}

// A canvas without a device only measures; one with a painter also draws.
void TCustomCalendarEdit::LayoutPass(TCanvas* canvas, int& width, int& height) {
    const bool painting = canvas->Painter() != nullptr;
    const int mb = MonthBevelOffset();
    int y = 4;

    // Step 1: the caption line with the step buttons.
    canvas->Font()->Assign(FDateFont.get());
    // A fixed sample date measures the caption, so the width does not follow the date shown.
    const String sample = FormatDateFields(CaptionFormat(), 9999, 9, 29);
    int h = canvas->TextHeight(sample) + 5;
    // Below 15 the height is raised to 20, not to 15.
    if (h < 15) h = 20;
    const int w = canvas->TextWidth(sample);
    // Room for the caption plus two month buttons of h and two year buttons of 2h, 6h in all. With
    // text height 13 (h = 18) and w = 150: 150 + 108 + 22 = 280.
    width = std::max(width, w + 6 * h + 22);
    height = std::max(height, y + h);
    int x0 = 0;
    if (FShowMonthButtons) {
        FPrevMonthRect = Rect(5, y, 5 + h, y + h - 2);
        FNextMonthRect = Rect(width - 7 - h, y, width - 7, y + h - 2);
        if (painting) {
            FGlyph->LoadFromResourceName(QStringLiteral("DateEditPrevMonth"));
            DrawGlyphButton(FPrevMonthRect, canvas, FGlyph.get(), FPrevMonthPressed, true, clBlack);
            FGlyph->LoadFromResourceName(QStringLiteral("DateEditNextMonth"));
            DrawGlyphButton(FNextMonthRect, canvas, FGlyph.get(), FNextMonthPressed, true, clBlack);
        }
        // The year buttons move inward by one month button's width.
        x0 = h;
    }
    if (FShowYearButtons) {
        FPrevYearRect = Rect(x0 + 5, y, x0 + 5 + 2 * h, y + h - 2);
        FNextYearRect = Rect(width - 7 - 2 * h - x0, y, width - 7 - x0, y + h - 2);
        if (painting) {
            FGlyph->LoadFromResourceName(QStringLiteral("DateEditPrevYear"));
            DrawGlyphButton(FPrevYearRect, canvas, FGlyph.get(), FPrevYearPressed, true, clBlack);
            FGlyph->LoadFromResourceName(QStringLiteral("DateEditNextYear"));
            DrawGlyphButton(FNextYearRect, canvas, FGlyph.get(), FNextYearPressed, true, clBlack);
        }
    }
    // Centred in the width reached so far.
    FCaptionRect = Rect(width / 2 - w / 2, y, width / 2 - w / 2 + w, y + h);
    if (painting) DrawCaption(canvas);
    y += h;

    // Step 2: the weekday header.
    canvas->Font()->Assign(FDayHeaderFont.get());
    int a = width - 13 - 2 * mb;
    // Cells split the width seven ways but are never narrower than a two-letter name plus 10. With
    // width 280 and no month bevel: a = 267, ceil(267 / 7) = 39, and the width grows to 7 * 39 +
    // 13 = 286.
    int cw = std::max(canvas->TextWidth(QStringLiteral("We")) + 10, CeilSeventh(a));
    const int hh = canvas->TextHeight(QStringLiteral("We")) + 6;
    width = std::max(width, 7 * cw + 13 + 2 * mb);
    height = std::max(height, y + hh + 7);
    FDayHeaderRect = Rect(5, y, 7 * cw + 6 + 2 * mb, y + hh);
    if (painting) {
        int bw = 0;
        if (FDayHeaderBevel != bvNone) {
            Bevel(canvas, FDayHeaderRect, FDayHeaderBevel, FDayHeaderBevelWidth);
            bw = FDayHeaderBevelWidth;
        }
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(FDayHeaderColor);
        canvas->FillRect(FDayHeaderRect);
        // Names are indexed by weekday number 1..7 as ColumnWeekday returns it; only the first two
        // letters are shown.
        const auto& names = CurrentDateLocale().ShortDayNames;
        for (int c = 1; c <= 7; ++c) {
            const int x = (c - 1) * cw + 5 + mb;
            TRect r = Rect(x, y, x + cw + 1, y + hh);
            InflateRect(r, -bw, -bw);
            const int wd = ColumnWeekday(c);
            const String s = names[size_t(wd)].left(2);
            TColor color = FDayHeaderFont->Color();
            if (wd == 1) {
                color = FSundayTextColor;
                // The weekend header rectangles are kept for the getters.
                FSundayHeaderRect = r;
            } else if (wd == 7) {
                color = FSaturdayTextColor;
                FSaturdayHeaderRect = r;
            }
            canvas->Font()->SetColor(color);
            canvas->TextRect(r, r.Left + cw / 2 - canvas->TextWidth(s) / 2 - bw, r.Top + 3 - bw, s);
        }
    }
    y += hh + 1;

    // Step 3: the day grid.
    canvas->Font()->Assign(FDayFont.get());
    a = width - 13 - 2 * mb;
    // Recomputed with the day font, which may be wider than the header font, so the grid can widen
    // the control again.
    cw = std::max(canvas->TextWidth(QStringLiteral("We")) + 10, CeilSeventh(a));
    const int rh = canvas->TextHeight(QStringLiteral("9")) + 6;
    width = std::max(width, 7 * cw + 13 + 2 * mb);
    height = std::max(height, 6 * rh + y + 8 + 2 * mb);
    // These are stored even when only measuring, because DayAtPoint, DrawDayCell and the
    // accessibility bounds read them.
    FDaysRect = Rect(5, y, 7 * cw + 6 + 2 * mb, y + 6 * rh + 1 + 2 * mb);
    FGridTop = y;
    FCellWidth = cw;
    FRowHeight = rh;
    if (painting) {
        if (FMonthBevel != bvNone) Bevel(canvas, FDaysRect, FMonthBevel, FMonthBevelWidth);
        const int days = DaysInMonth(FMonth, FYear);
        auto each = [&](bool inside) {
            for (int row = 1; row <= 6; ++row)
                for (int col = 1; col <= 7; ++col) {
                    // Grid number of the cell: row 1, column 1 is FFirstDay.
                    const int d = (row - 1) * 7 + col + FFirstDay - 1;
                    if ((d >= 1 && d <= days) == inside) DrawDayCell(canvas, d);
                }
        };
        // When other-month days are shown they are drawn first, then the month's days, then the
        // selected day once more, so its ring and bevel lie over the ring it shares with its
        // neighbours.
        if (FNonMonthDays) each(false);
        each(true);
        if (FDay >= 1 && FDay <= days) DrawDayCell(canvas, FDay);
    }

    // Step 4: the Today button under the grid, as wide as the grid.
    FTodayRect = TRect();
    if (FShowTodayButton) {
        const String caption = TodayCaption();
        canvas->Font()->Assign(FDayFont.get());
        // Placed 4 pixels below the six rows and the grid's bevel.
        const int top = FGridTop + 6 * rh + 2 * mb + 4;
        const int th = canvas->TextHeight(caption) + 8;
        width = std::max(width, canvas->TextWidth(caption) + 24);
        height = std::max(height, top + th + 5);
        // As wide as the grid, with the width first grown so the caption fits with 24 pixels to
        // spare.
        FTodayRect = Rect(5, top, 7 * cw + 6 + 2 * mb, top + th);
        if (painting) DrawTodayButton(canvas);
    }
}

void TCustomCalendarEdit::DrawTodayButton(TCanvas* canvas) {
    TRect r = FTodayRect;
    const String caption = TodayCaption();
    canvas->Font()->Assign(FDayFont.get());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(r);
    // The pressed look lowers the bevel and shifts the caption by one pixel.
    Bevel(canvas, r, FTodayPressed ? bvLowered : bvRaised, 1);
    const bool enabled = TodayEnabled();
    // The button is still drawn when today may not be picked, but in grey; WM_LBUTTONDOWN then
    // ignores the press.
    if (!enabled) canvas->Font()->SetColor(clGrayText);
    const int shift = FTodayPressed ? 1 : 0;
    canvas->TextRect(r, r.Left + r.Width() / 2 - canvas->TextWidth(caption) / 2 + shift,
                     r.Top + r.Height() / 2 - canvas->TextHeight(caption) / 2 + shift, caption);
}

bool TCustomCalendarEdit::DayEnabled(int d) {
    return IsDayEnabled(FYear, FMonth, uint16_t(d));
}

bool TCustomCalendarEdit::TodayEnabled() {
    uint16_t y, m, d;
    DecodeDate(Today(), y, m, d);
    // A decoded year of 0 counts as not enabled, without asking IsDayEnabled.
    return y != 0 && IsDayEnabled(y, m, d);
}

void TCustomCalendarEdit::PickToday() {
    // The same sequence as AccSelectCell: set the date, report it through DateChanged, then
    // EndDayTracking, which subclasses may extend.
    SetDate(Today());
    DateChanged();
    EndDayTracking();
}

void TCustomCalendarEdit::DrawCaption(TCanvas* canvas) {
    canvas->Font()->Assign(FDateFont.get());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    const String s = FormatDateFields(CaptionFormat(), FYear, FMonth, FDay);
    const TRect& r = FCaptionRect;
    // Drawn from the current fields, while the rectangle was sized from the sample date.
    canvas->TextRect(r, r.Left + r.Width() / 2 - canvas->TextWidth(s) / 2, r.Top + 1, s);
}

void TCustomCalendarEdit::DrawDayCell(TCanvas* canvas, int d) {
    const int mb = MonthBevelOffset();
    canvas->Font()->Assign(FDayFont.get());
    // k is the cell index from 0; with FFirstDay = -2, day 10 gives k = 12, so row 2 and column 6.
    const int k = d - FFirstDay;
    const int row = k / 7 + 1, col = k % 7 + 1;
    const int x = (col - 1) * FCellWidth;
    const int yc = (row - 1) * FRowHeight + FGridTop;
    bool nonMonth = false, selected = false, disabled = false;
    const int days = DaysInMonth(FMonth, FYear);
    if (d < 1) {
        // Other-month cells show their real day: with FFirstDay = -2 in March 2024, grid number -2
        // becomes -2 + 29 = 27.
        d += FMonth == 1 ? DaysInMonth(12, FYear - 1) : DaysInMonth(FMonth - 1, FYear);
        nonMonth = true;
    } else if (d > days) {
        d -= days;
        nonMonth = true;
    } else {
        // Only days of the month can be selected or disabled.
        selected = CanSelectDay() && d == FDay;
        disabled = !DayEnabled(d);
    }
    const TRect r =
        Rect(x + 5 + mb, yc + mb, x + 5 + FCellWidth + 1 + mb, yc + FRowHeight + 1 + mb);
    TRect r2 = r;
    InflateRect(r2, -1, -1);

    // The one-pixel ring, shared with the neighbouring cells.
    canvas->Brush()->SetStyle(bsSolid);
    // A single border style frames in clWindowFrame; otherwise the ring takes the cell's fill
    // colour, unless a bevel is drawn instead.
    if ((!selected && FDayBorderStyle == bsSingle) ||
        (selected && FSelectedDayBorderStyle == bsSingle)) {
        canvas->Brush()->SetColor(clWindowFrame);
        canvas->FrameRect(r);
    } else if (nonMonth && FNonMonthDays) {
        if (FNonMonthDaysBevel == bvNone) {
            canvas->Brush()->SetColor(FNonMonthDaysColorBK);
            canvas->FrameRect(r);
        }
    } else if (selected) {
        if (FSelectedDayBevel == bvNone) {
            canvas->Brush()->SetColor(FSelectedDayColor);
            canvas->FrameRect(r);
        }
    } else {
        canvas->Brush()->SetColor(FDayColor);
        canvas->FrameRect(r);
    }

    int bw = 0;
    if (!selected && nonMonth && FNonMonthDays) {
        if (FNonMonthDaysBevel != bvNone) {
            Bevel(canvas, r2, FNonMonthDaysBevel, FNonMonthDaysBevelWidth);
            bw = FNonMonthDaysBevelWidth;
        }
        canvas->Font()->SetColor(FNonMonthDaysColorText);
        canvas->Brush()->SetColor(FNonMonthDaysColorBK);
    } else if (!selected) {
        if (FDayBevel != bvNone) {
            Bevel(canvas, r2, FDayBevel, FDayBevelWidth);
            bw = FDayBevelWidth;
        }
        canvas->Brush()->SetColor(FDayColor);
        const int wd = ColumnWeekday(col);
        canvas->Font()->SetColor(disabled  ? clGrayText
                                 : wd == 1 ? FSundayTextColor
                                 : wd == 7 ? FSaturdayTextColor
                                           : FDayFont->Color());
    } else {
        // Stored so that the selected-day setters can invalidate just this cell.
        FSelectedDayRect = r2;
        if (FSelectedDayBevel != bvNone) {
            Bevel(canvas, r2, FSelectedDayBevel, FSelectedDayBevelWidth);
            bw = FSelectedDayBevelWidth;
        }
        canvas->Brush()->SetColor(FSelectedDayColor);
        canvas->Font()->Assign(FSelectedDayFont.get());
    }
    // With other-month days hidden, their cells are only filled with the day colour and get no
    // number.
    if (FNonMonthDays || !nonMonth) {
        const String s = QString::number(d);
        canvas->TextRect(r2, r2.Left + FCellWidth / 2 - canvas->TextWidth(s) / 2 - 1 - bw,
                         r2.Top + FRowHeight / 2 - canvas->TextHeight(s) / 2 - 1 - bw, s);
    } else {
        canvas->FillRect(r2);
    }
}

// ---- Mouse ----------------------------------------------------------------------------

bool TCustomCalendarEdit::AnyButtonPressed() const {
    return FPrevMonthPressed || FNextMonthPressed || FPrevYearPressed || FNextYearPressed;
}

void TCustomCalendarEdit::StepMonth(int delta) {
    if (delta < 0) {
        // January steps back to December of the year before, and December steps forward to January
        // of the next.
        if (FMonth <= 1) {
            SetMonth(12);
            SetYear(uint16_t(FYear - 1));
        } else {
            SetMonth(uint16_t(FMonth - 1));
        }
    } else {
        if (FMonth >= 12) {
            SetMonth(1);
            SetYear(uint16_t(FYear + 1));
        } else {
            SetMonth(uint16_t(FMonth + 1));
        }
    }
}

bool TCustomCalendarEdit::UpdateButtons(int x, int y) {
    bool changed = false;
    const TPoint p(x, y);
    // Each button's pressed flag follows whether the point is inside it. A step happens only when
    // the flag turns on, so moving out of a held button and back steps again.
    auto track = [&](bool shown, const TRect& r, bool& flag, auto step) {
        if (!shown) return;
        const bool in = PtInRect(r, p);
        if (in == flag) return;
        flag = in;
        InvalidateRect(r);
        changed = true;
        if (in) step();
    };
    track(FShowMonthButtons, FPrevMonthRect, FPrevMonthPressed, [&] { StepMonth(-1); });
    track(FShowMonthButtons, FNextMonthRect, FNextMonthPressed, [&] { StepMonth(+1); });
    track(FShowYearButtons, FPrevYearRect, FPrevYearPressed, [&] { SetYear(uint16_t(FYear - 1)); });
    track(FShowYearButtons, FNextYearRect, FNextYearPressed, [&] { SetYear(uint16_t(FYear + 1)); });
    // While any button is held, each call reports DateChanged and calls SetTimer again; once none
    // is held, the timer is stopped.
    if (AnyButtonPressed()) {
        DateChanged();
        SetTimer(this, kRepeatTimer, kRepeatMilliseconds);
        FTimerRunning = true;
    } else if (FTimerRunning) {
        KillTimer(this, kRepeatTimer);
        FTimerRunning = false;
    }
    return changed;
}

int TCustomCalendarEdit::DayAtPoint(int x, int y) const {
    const TPoint p(x, y);
    for (int col = 1; col <= 7; ++col)
        for (int row = 1; row <= 6; ++row) {
            // Hit rectangles are one pixel narrower than the drawn cells and leave out the month
            // bevel offset.
            const TRect hit =
                Rect((col - 1) * FCellWidth + 5, (row - 1) * FRowHeight + FGridTop,
                     (col - 1) * FCellWidth + 4 + FCellWidth, row * FRowHeight + FGridTop);
            // With FFirstDay = -2, row 1 column 4 gives 0 + 4 - 2 - 1 = 1.
            if (PtInRect(hit, p)) return (row - 1) * 7 + col + FFirstDay - 1;
        }
    // 0 is also the grid number of a real cell when FFirstDay is 0 or less; callers treat both as
    // outside the month.
    return 0;
}

bool TCustomCalendarEdit::SelectDayAt(int x, int y) {
    const int d = DayAtPoint(x, y);
    // A day that may not be picked is skipped without a report here; only a press reports it
    // through DayRefused.
    if (d < 1 || d > DaysInMonth(FMonth, FYear) || !DayEnabled(d)) return false;
    SetDay(uint16_t(d));
    DateChanged();
    return true;
}

void TCustomCalendarEdit::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_LBUTTONDOWN: {
        if (!AcceptsInput()) break;
        const int x = GetXLParam(m.LParam), y = GetYLParam(m.LParam);
        // UpdateButtons and SelectDayAt reach DateChanged and so OnChange, which may destroy the
        // control; the QPointer turns null then, and capture is not taken.
        QPointer<TCustomCalendarEdit> self(this);
        if (UpdateButtons(x, y)) {
            if (!self) return;
            SetCapture(this);
            FButtonTracking = true;
            return;
        }
        // A press on a disabled Today button is still consumed and not passed to the panel.
        if (FShowTodayButton && PtInRect(FTodayRect, TPoint(x, y))) {
            if (TodayEnabled()) {
                SetCapture(this);
                FTodayTracking = FTodayPressed = true;
                InvalidateRect(FTodayRect);
            }
            return;
        }
        if (CanSelectDay()) {
            const int d = DayAtPoint(x, y);
            // A press on a day that may not be picked is reported and consumed without capture.
            if (d >= 1 && d <= DaysInMonth(FMonth, FYear) && !DayEnabled(d)) {
                DayRefused(FYear, FMonth, uint16_t(d));
                return;
            }
        }
        if (CanSelectDay() && SelectDayAt(x, y)) {
            if (!self) return;
            SetCapture(this);
            FDayTracking = true;
            return;
        }
        break;
    }
    case WM_MOUSEMOVE:
        if (FButtonTracking) {
            UpdateButtons(GetXLParam(m.LParam), GetYLParam(m.LParam));
            return;
        }
        if (FDayTracking) {
            // Dragging picks each enabled day under the pointer and reports every pick; cells
            // outside the month leave the selection alone.
            SelectDayAt(GetXLParam(m.LParam), GetYLParam(m.LParam));
            return;
        }
        if (FTodayTracking) {
            const bool in =
                PtInRect(FTodayRect, TPoint(GetXLParam(m.LParam), GetYLParam(m.LParam)));
            if (in != FTodayPressed) {
                FTodayPressed = in;
                InvalidateRect(FTodayRect);
            }
            return;
        }
        break;
    case WM_LBUTTONUP:
        if (FButtonTracking) {
            // (-1, -1) lies outside every button, so all are released and the timer stops.
            UpdateButtons(-1, -1);
            EndTracking();
            return;
        }
        if (FDayTracking) {
            EndDayTracking();
            return;
        }
        if (FTodayTracking) {
            // Released over the button: today is picked, as a day would be.
            const bool pick = FTodayPressed;
            // The pressed look and the tracking are both cleared before PickToday runs.
            FTodayPressed = false;
            EndTracking();
            InvalidateRect(FTodayRect);
            if (pick) PickToday();
            return;
        }
        break;
    case WM_TIMER:
        if (m.WParam == kRepeatTimer) {
            QPointer<TCustomCalendarEdit> self(this);
            auto tick = [&](bool flag, auto step) {
                // self is checked before each step because the DateChanged of an earlier step may
                // have destroyed the control.
                if (!flag || !self) return;
                step();
                DateChanged();
            };
            tick(FPrevMonthPressed, [&] { StepMonth(-1); });
            tick(FNextMonthPressed, [&] { StepMonth(+1); });
            tick(FPrevYearPressed, [&] { SetYear(uint16_t(FYear - 1)); });
            tick(FNextYearPressed, [&] { SetYear(uint16_t(FYear + 1)); });
            return;
        }
        break;
    case WM_ERASEBKGND:
        // Paint covers the whole client area.
        m.Result = 1;
        return;
    default:
        break;
    }
    TCustomPanel::WndProc(m);
}

// ---- Accessibility ---------------------------------------------------------------------
// Accessible rows are the six weeks from 0, columns the seven weekdays in the
// order shown; grid day d sits at row (d - FirstDay) / 7, column (d - FirstDay) % 7.

void TCustomCalendarEdit::AccCurrentDayChanged() const {
    int row = 0, col = 0;
    // No event while FDay is 0 or outside the month.
    if (AccCurrentCell(row, col)) AccNotify(TAccEvent::CurrentCell, row, col);
}

String TCustomCalendarEdit::AccName() const {
    if (FMonth < 1 || FMonth > 12) return TCustomPanel::AccName();
    // Month names are indexed by FMonth 1..12, hence the guard above.
    return CurrentDateLocale().LongMonthNames[FMonth] + ' ' + IntToStr(FYear);
}

TAccStates TCustomCalendarEdit::AccState() const {
    TAccStates s = TCustomPanel::AccState();
    // CanSelectDay is virtual and not const, hence the cast.
    if (!const_cast<TCustomCalendarEdit*>(this)->CanSelectDay()) s.Include(asReadOnly);
    return s;
}

String TCustomCalendarEdit::AccColHeader(int col) const {
    if (col < 0 || col >= 7) return {};
    // Accessible columns count from 0 and ColumnWeekday counts from 1.
    return CurrentDateLocale().LongDayNames[size_t(ColumnWeekday(col + 1))];
}

String TCustomCalendarEdit::AccCellText(int row, int col) const {
    if (row < 0 || row >= 6 || col < 0 || col >= 7 || FMonth < 1 || FMonth > 12) return {};
    // The same numbering as the grid: with FFirstDay = -2, row 0 column 0 is -2.
    const int d = row * 7 + col + FFirstDay;
    const int days = DaysInMonth(FMonth, FYear);
    if (d >= 1 && d <= days) return IntToStr(d);
    if (!FNonMonthDays) return {};
    // A day of the month before or after, as the grid shows it.
    const int shown =
        d < 1 ? d + (FMonth == 1 ? DaysInMonth(12, FYear - 1) : DaysInMonth(FMonth - 1, FYear))
              : d - days;
    return IntToStr(shown);
}

TAccStates TCustomCalendarEdit::AccCellState(int row, int col) const {
    TAccStates s;
    if (row < 0 || row >= 6 || col < 0 || col >= 7 || FMonth < 1 || FMonth > 12) return s;
    const int d = row * 7 + col + FFirstDay;
    auto* self = const_cast<TCustomCalendarEdit*>(this);
    if (d < 1 || d > DaysInMonth(FMonth, FYear)) {
        // Other-month cells are reported as disabled whether they are shown or not.
        s.Include(asDisabled);
        return s;
    }
    if (!self->DayEnabled(d)) {
        s.Include(asDisabled);
        return s;
    }
    if (self->CanSelectDay()) s.Include(asSelectable);
    if (d == FDay && self->CanSelectDay()) s.Include(asSelected);
    return s;
}

bool TCustomCalendarEdit::AccCurrentCell(int& row, int& col) const {
    if (FMonth < 1 || FMonth > 12 || FDay < 1 || FDay > DaysInMonth(FMonth, FYear)) return false;
    // With FFirstDay = -2 and FDay = 10, k = 12, giving row 1 and column 5.
    const int k = FDay - FFirstDay;
    row = k / 7;
    col = k % 7;
    return true;
}

// Picks a day as a click on it does.
void TCustomCalendarEdit::AccSelectCell(int row, int col) {
    if (row < 0 || row >= 6 || col < 0 || col >= 7 || !CanSelectDay()) return;
    const int d = row * 7 + col + FFirstDay;
    if (d < 1 || d > DaysInMonth(FMonth, FYear)) return;
    if (!DayEnabled(d)) {
        DayRefused(FYear, FMonth, uint16_t(d));
        return;
    }
    SetDay(uint16_t(d));
    DateChanged();
    // Ends the same way a click does, so subclasses that extend EndDayTracking see the same
    // sequence.
    EndDayTracking();
}

bool TCustomCalendarEdit::AccCellBounds(int row, int col, int& x, int& y, int& width,
                                        int& height) const {
    // FCellWidth is 0 until a layout pass has run, so no bounds are given before then. Like
    // DayAtPoint, the bounds leave out the month bevel offset.
    if (row < 0 || row >= 6 || col < 0 || col >= 7 || FCellWidth <= 0) return false;
    x = col * FCellWidth + 5;
    y = row * FRowHeight + FGridTop;
    width = FCellWidth;
    height = FRowHeight;
    return true;
}
