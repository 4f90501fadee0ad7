#include "IncMisc.h"

#include "DBTables.h"
#include "Forms.h"
#include "ScopedChange.h"
#include "WinApi.h"

#include <algorithm>

namespace {
constexpr UINT kAutoScrollTimer = 1;
constexpr UINT kAutoScrollInterval = 60;
} // namespace

QStringList SplitFieldNames(const String& names) {
    if (names.isEmpty()) return {};
    return names.split(QLatin1Char(';'));
}

// ---- TDBDropDownOptions -----------------------------------------------------------

TDBDropDownOptions::TDBDropDownOptions(TCustomIncCombo* combo)
    : TDropDownOptions(combo), FTitleFont(std::make_unique<TFont>()) {
    FTitleFont->OnChange = [this](TObject* sender) { FontChanged(sender); };
}

TDBDropDownOptions::~TDBDropDownOptions() {
    FTitleFont->OnChange.Clear();
}

TCustomDBGrid* TDBDropDownOptions::Grid() const {
    return Combo() ? qobject_cast<TCustomDBGrid*>(Combo()->GetDropDownControl()) : nullptr;
}

void TDBDropDownOptions::SetGridOption(TDBGridOption option, bool on) {
    TCustomDBGrid* grid = Grid();
    if (!grid) return;
    TDBGridOptions options = grid->Options();
    if (on)
        options.Include(option);
    else
        options.Exclude(option);
    grid->SetOptions(options);
}

void TDBDropDownOptions::SetColLines(bool value) {
    FColLines = value;
    SetGridOption(dgColLines, value);
}

void TDBDropDownOptions::SetRowLines(bool value) {
    FRowLines = value;
    SetGridOption(dgRowLines, value);
}

void TDBDropDownOptions::SetTitles(bool value) {
    FTitles = value;
    SetGridOption(dgTitles, value);
}

void TDBDropDownOptions::SetTitleColor(TColor value) {
    FTitleColor = value;
    if (TCustomDBGrid* grid = Grid()) grid->SetFixedColor(value);
}

void TDBDropDownOptions::SetTitleFont(TFont* value) {
    if (value) FTitleFont->Assign(value);
    if (TCustomDBGrid* grid = Grid()) grid->SetTitleFont(FTitleFont.get());
}

// The title font follows the combo's font too; the base then leaves
// ParentFont as asked although taking the font looked like a change.
void TDBDropDownOptions::SetParentFont(bool value) {
    if (value && Combo()) FTitleFont->Assign(Combo()->Font());
    TDropDownOptions::SetParentFont(value);
}

void TDBDropDownOptions::ApplyToDropDown() {
    SetColLines(FColLines);
    SetRowLines(FRowLines);
    SetTitles(FTitles);
    SetTitleColor(FTitleColor);
    SetTitleFont(FTitleFont.get());
    TDropDownOptions::ApplyToDropDown();
}

void TDBDropDownOptions::Assign(TPersistent* source) {
    TDropDownOptions::Assign(source);
    auto* other = qobject_cast<TDBDropDownOptions*>(source);
    if (!other) return;
    SetColLines(other->FColLines);
    SetRowLines(other->FRowLines);
    SetTitles(other->FTitles);
    SetTitleColor(other->FTitleColor);
    SetTitleFont(other->FTitleFont.get());
}

// ---- TDropDownGrid: construction and window ---------------------------------------

TDropDownGrid::TDropDownGrid(TComponent* AOwner, TGridDropDownHost* host)
    : TCustomDBGrid(AOwner), FHost(host) {
    ControlStyle.Include(csReplicatable);
    // Widening the last column to fill the drop-down must not change the
    // fields' DisplayWidth, which other grids and the search read.
    SetUpdateFieldWidths(false);
    SetOptions({dgRowSelect, dgAlwaysShowSelection});
    SetFixedCols(0);
    SetFixedRows(0);
    SetScrollBars(ssVertical);
    SetWidth(200);
    SetHeight(125);
    // A press or a scroll-bar action leaves the focus in the combo.
    SetTakesFocusOnClick(false);
    SetTabStop(false);
}

void TDropDownGrid::CreateParams(TCreateParams& params) {
    TCustomDBGrid::CreateParams(params);
    // A pop-up on the desktop, above other windows, that never takes the focus.
    params.Style = (params.Style & ~WS_CHILD) | WS_POPUP;
    params.WindowClassStyle = CS_SAVEBITS;
    if (NewStyleControls()) params.ExStyle |= WS_EX_TOOLWINDOW;
}

void TDropDownGrid::Detach() {
    KillTimer(this, kAutoScrollTimer);
    if (FCaptured) {
        FCaptured = false;
        ReleaseCapture();
    }
    FHost = nullptr;
    SetDataSource(nullptr);
}

int TDropDownGrid::TitleRows() const {
    auto* options =
        Combo() ? qobject_cast<TDBDropDownOptions*>(Combo()->GetDropDownOptions()) : nullptr;
    return options && options->Titles() ? 1 : 0;
}

int TDropDownGrid::RowsToShow() {
    TDropDownOptions* options = Combo() ? Combo()->GetDropDownOptions() : nullptr;
    int rows = options ? options->MaxRows() : 0;
    if (rows == 0) rows = 1;
    return std::min(rows, DataLink()->RecordCount());
}

int TDropDownGrid::FitToRows() {
    // Width 0 lets the options give the default width again.
    SetBounds(Left(), Top(), 0, Screen()->Height());
    if (TDropDownOptions* options = Combo() ? Combo()->GetDropDownOptions() : nullptr)
        options->ApplyToDropDown();
    const int rows = RowsToShow();
    // Every row is followed by the grid's line, drawn or not.
    const int line = GridLineWidth();
    const int frame = Height() - ClientRect().Height();
    int height = rows > 0 ? (DefaultRowHeight() + line) * rows : DefaultRowHeight() + line;
    if (TitleRows() > 0) height += RowHeights(0) + line;
    SetHeight(height + frame);
    return rows;
}

// ---- Columns and widths -----------------------------------------------------------

void TDropDownGrid::DefineFieldMap() {
    if (!FHost || !DataLink()->DataSet()) return;
    const String display = FHost->HostLookupDisplay();
    if (display.isEmpty()) {
        TCustomDBGrid::DefineFieldMap();
        return;
    }
    DataLink()->SetDefaultFields(false);
    for (const String& name : SplitFieldNames(display))
        DataLink()->AddMapping(name);
}

void TDropDownGrid::LayoutChanged() {
    TDataSet* ds = DataSource() ? DataSource()->DataSet() : nullptr;
    if ((FHost && FHost->HostLayoutAlways()) || (ds && ds->Active()))
        TCustomDBGrid::LayoutChanged();
}

void TDropDownGrid::SetColumnAttributes() {
    TCustomDBGrid::SetColumnAttributes();
    const int columns = FieldCount();
    if (columns == 0 || !Combo()) return;
    auto* options = Combo()->GetDropDownOptions();
    const bool colLines = Options().Contains(dgColLines);
    int w = 0;
    for (int i = 0; i < ColCount(); ++i)
        w += ColWidths(i);
    w += (colLines ? 1 : 0) * (columns - 1) + GetSystemMetrics(SM_CXVSCROLL) + 4;
    if (options && options->Width() == 0) {
        const int width = std::max(w, Combo()->GetDefaultDropDownWidth());
        if (width != Width()) SetWidth(width);
    }
    // The last column takes what is left beside the scroll bar, or gives up
    // what does not fit.
    const int last = ColCount() - 1;
    SetColWidths(last, std::max(1, ColWidths(last) + Width() - w));
}

// ---- Highlighting and scrolling ---------------------------------------------------

TTextSpan TDropDownGrid::CellEmphasis(TField* field, const String& text) {
    return FHost ? FHost->HostMatchSpan(field, text) : TTextSpan{};
}

bool TDropDownGrid::HighlightCell(int dataCol, int dataRow, const String& value,
                                  TGridDrawState state) {
    if (!FHost || !FHost->HostMayHighlight()) return false;
    bool highlighted;
    if (!FScrollTracking) {
        highlighted = TCustomDBGrid::HighlightCell(dataCol, dataRow, value, state);
    } else {
        // The grid draws this row with its data link on it.
        highlighted = FHost->HostTrackedRowHighlighted(this, dataRow);
    }
    if (highlighted) FHighlightRow = dataRow;
    return highlighted;
}

void TDropDownGrid::Scroll(int distance) {
    if (FHighlightRow >= 0) FHighlightRow -= distance;
    TCustomDBGrid::Scroll(distance);
}

void TDropDownGrid::BeginScrollTracking() {
    if (FScrollTracking) return;
    if (FHost) FTrackedValue = FHost->HostTrackingValue();
    FScrollTracking = true;
}

void TDropDownGrid::EndScrollTracking() {
    if (!FScrollTracking) return;
    // The host sees the tracking still on, so it can find the tracked record.
    TFinally off([this] { FScrollTracking = false; });
    if (FHost) FHost->HostEndTracking(this);
}

// ---- Mouse ------------------------------------------------------------------------

void TDropDownGrid::TakeRow(int row) {
    const int dataRow = row - TitleRows();
    if (dataRow < 0 || dataRow >= DataLink()->BufferCount()) return;
    DataLink()->SetActiveRecord(dataRow);
    if (FHost) FHost->HostTakeRecord(this);
}

void TDropDownGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (shift.Contains(ssDouble)) {
        DblClick();
        return;
    }
    if (button != mbLeft) {
        TCustomDBGrid::MouseDown(button, shift, x, y);
        return;
    }
    if (!Combo() || !Combo()->CanModify()) return;
    QPointer<TDropDownGrid> self(this);
    TCustomDBGrid::MouseDown(button, shift, x, y);
    if (!self || !DataSource()) return;
    SetCapture(this);
    FCaptured = true;
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.Y >= TitleRows()) {
        // The grid scrolls while the button is held beyond its edge.
        SetTimer(this, kAutoScrollTimer, kAutoScrollInterval);
        if (FScrollTracking) {
            FScrollTracking = false;
            Invalidate();
        } else {
            InvalidateRow(cell.Y);
        }
        if (FCaptured) TakeRow(Row());
    }
    if (self && FCaptured) FGridState = gsSelecting;
}

void TDropDownGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    const bool selecting = GridState() == gsSelecting;
    QPointer<TDropDownGrid> self(this);
    TCustomDBGrid::MouseUp(button, shift, x, y);
    if (!self) return;
    if (selecting) TakeRow(Row());
    if (self && FCaptured) {
        FCaptured = false;
        ReleaseCapture();
    }
}

// ---- Messages ---------------------------------------------------------------------

void TDropDownGrid::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_VSCROLL: {
        BeginScrollTracking();
        const int rows = Combo() ? Combo()->RowCount() : 0;
        const int code = m.WParamLo();
        if (code == SB_PAGEUP && DataLink()->ActiveRecord() == rows - 1)
            DataLink()->SetActiveRecord(0);
        else if (code == SB_PAGEDOWN && DataLink()->ActiveRecord() == 0 && rows > 0)
            DataLink()->SetActiveRecord(rows - 1);
        break;
    }
    case WM_SIZE: {
        TCustomDBGrid::WndProc(m);
        const int width = Width();
        SetColumnAttributes();
        // A width set while the shown window handles its own resize takes
        // effect at once but brings no second resize: the grid lays out its
        // scroll bar for the new width here.
        if (Width() != width) {
            TMessage resized = m;
            resized.LParam = MakeLParam(Width(), Height());
            TCustomDBGrid::WndProc(resized);
        }
        // The columns fit beside the scroll bar: none is scrolled away, also
        // when the grid was narrower a moment ago.
        SetLeftCol(0);
        return;
    }
    case WM_LBUTTONUP: {
        QPointer<TDropDownGrid> self(this);
        TCustomIncCombo* combo = Combo();
        TCustomDBGrid::WndProc(m);
        // A click chooses the row under the mouse and closes the drop-down.
        if (self && combo) combo->CloseUp();
        return;
    }
    default:
        break;
    }
    TCustomDBGrid::WndProc(m);
}

// ---- Data links -------------------------------------------------------------------

void TLookupSourceDataLink::ActiveChanged() {
    if (FHost) FHost->LookupActiveChanged(Active());
}

void TLookupSourceDataLink::DataSetChanged() {
    if (FHost) FHost->LookupDataSetChanged();
}

void TLookupSourceDataLink::LayoutChanged() {
    if (FHost && qobject_cast<TQuery*>(DataSet())) FHost->LookupLayoutChanged();
    TDataLink::LayoutChanged();
}

void TIncSearchFieldDataLink::DataSetChanged() {
    auto* control = qobject_cast<TWinControl*>(Control());
    TDataSet* ds = DataSet();
    if (ds && ds->State() == dsBrowse && control && control->Parent() &&
        control->Parent()->ClassName() == QLatin1String("TDBCtrlPanel") && control->Focused())
        control->Parent()->SetFocus();
    TFieldDataLink::DataSetChanged();
}

// ---- Dataset helpers --------------------------------------------------------------

namespace {
bool PrintableAscii(QStringView s) {
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

} // namespace

// Printable ASCII text compares equal without regard to case exactly when
// its letters folded to upper case are equal (the locale orders every other
// printable ASCII character apart), so that case is decided without the
// collator.
bool SameLocateText(const String& a, QStringView b, bool caseInsensitive) {
    if (!caseInsensitive) return AnsiCompareStr(a, b.toString()) == 0;
    if (a.size() == b.size() && PrintableAscii(a) && PrintableAscii(b)) {
        for (qsizetype i = 0; i < a.size(); ++i) {
            ushort x = a[i].unicode(), y = b[i].unicode();
            if (x >= 'a' && x <= 'z') x = ushort(x - 32);
            if (y >= 'a' && y <= 'z') y = ushort(y - 32);
            if (x != y) return false;
        }
        return true;
    }
    return AnsiCompareText(a, b.toString()) == 0;
}

bool ScanLocate(TDataSet* dataSet, const String& fieldName, const String& value,
                TLocateOptions options, bool fromFirst) {
    dataSet->DisableControls();
    TFinally enable([dataSet] { dataSet->EnableControls(); });
    TField* field = dataSet->FieldByName(fieldName);
    const bool partial = options.Contains(loPartialKey);
    const bool caseInsensitive = options.Contains(loCaseInsensitive);
    // For printable ASCII text the engine skips rows that cannot match; the
    // comparison below still decides each row it reads, so the record found
    // is the one a scan of every row finds.
    DBEngine::TTextPrefilter prefilter;
    const bool prefiltered = field->DataType() == ftString && field->FieldNo() > 0 &&
                             !value.isEmpty() && PrintableAscii(value);
    if (prefiltered) {
        prefilter.Field = field->FieldNo() - 1;
        prefilter.Length = partial ? int(value.size()) : 0;
        prefilter.NoCase = caseInsensitive;
        prefilter.Value = value;
    }
    return dataSet->LocateRecord(
        [&] {
            const String s = field->AsString();
            QStringView compared(s);
            if (partial) compared = compared.left(value.size());
            return SameLocateText(value, compared, caseInsensitive);
        },
        fromFirst, prefiltered ? &prefilter : nullptr);
}

bool FieldLeadsIndex(TDataSet* dataSet, const String& fieldName) {
    auto* table = qobject_cast<TTable*>(dataSet);
    if (!table || !table->Active()) return false;
    const String wanted = fieldName.toUpper();
    const bool detail = table->MasterSource() != nullptr;
    for (int i = 0; i < table->IndexFieldCount(); ++i) {
        TField* f = table->IndexFields(i);
        if (f && f->FieldName().toUpper() == wanted) return true;
        if (!detail) break;
    }
    return false;
}
