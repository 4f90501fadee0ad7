/*
 * Shows a dataset as a grid: each row is one buffered record, each column one visible field, with
 * an optional title row and an optional indicator column on the left. TGridDataLink passes the
 * dataset's notifications to the grid, which rebuilds its layout, row count, scroll bar and
 * current cell from them. Row moves the user makes are turned into dataset moves, and the grid
 * then follows the dataset's active record. FInternalMove marks the grid's own follow-up moves and
 * FLayoutLock stops layout from running again inside itself. Typed text waits in FEditText, with
 * FEditModified set, until UpdateData writes it into the selected field.
 */
#include "DBGrids.h"

#include "Dialogs.h"
#include "Forms.h"
#include "Gdi.h"
#include "ScopedChange.h"
#include "WinApi.h"

#include <algorithm>

namespace {
// Pixel width of column 0 when dgIndicator is set; that column is never a tab stop.
constexpr int kIndicatorWidth = 12;
// Padding on each side of cell text; widths and row heights add it twice.
constexpr int kCellMargin = 2;
// Scroll bar positions are 16-bit in a scroll message; longer results are
// shown on a scale of this many steps.
constexpr int kMaxScrollRange = 32767;
// The three positions of the thumb over a dataset that does not number its
// records: at the first record, somewhere in between, at the last.
constexpr int kUnsequencedTop = 0, kUnsequencedMiddle = 2, kUnsequencedBottom = 4;

// Function-local static, so the slot exists on first use; while it holds no handler, ConfirmAction
// shows a dialog instead.
TConfirmHandler& ConfirmHandlerSlot() {
    static TConfirmHandler handler;
    return handler;
}

// A null dataset counts as not editing, so callers can pass DataSet() without checking it first.
bool Editing(TDataSet* ds) {
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// Runs a block with a counter raised, however it ends.
struct CounterScope {
    int& counter;
    // Raised here and lowered in the destructor, so an exception cannot leave the counter raised;
    // nested scopes stack because it is a count.
    explicit CounterScope(int& c) : counter(c) { ++counter; }
    ~CounterScope() { --counter; }
};
} // namespace

// An empty handler brings back the dialog in ConfirmAction.
void SetConfirmHandler(TConfirmHandler handler) {
    ConfirmHandlerSlot() = std::move(handler);
}

// With no handler, only the OK button counts as a yes; Cancel or closing the dialog gives false.
bool ConfirmAction(const String& message) {
    if (ConfirmHandlerSlot()) return ConfirmHandlerSlot()(message);
    return MessageDlg(message, mtConfirmation, mbOKCancel, 0) == mrOk;
}

// ---- TGridDataLink --------------------------------------------------------------

TGridDataLink::TGridDataLink(TCustomDBGrid* grid) : FGrid(grid) {
}

// With no dataset or no field of that name nothing is added and false is returned; a name given
// twice maps to two columns.
bool TGridDataLink::AddMapping(const String& fieldName) {
    TDataSet* ds = DataSet();
    TField* field = ds ? ds->FindField(fieldName) : nullptr;
    if (!field) return false;
    FFields.emplace_back(field);
    return true;
}

void TGridDataLink::ClearMapping() {
    FFields.clear();
}

// An index outside the mapping gives null, so callers such as FieldAt need no range check, e.g.
// for the indicator column or the lone empty column of a grid with no fields.
TField* TGridDataLink::Fields(int index) const {
    if (index < 0 || index >= int(FFields.size())) return nullptr;
    return FFields[size_t(index)].data();
}

// Deactivation reaches LinkActive, which hides the editor and drops pending text before the layout
// is rebuilt.
void TGridDataLink::ActiveChanged() {
    FGrid->LinkActive(Active());
}

void TGridDataLink::DataSetChanged() {
    FGrid->DataChanged();
}

void TGridDataLink::DataSetScrolled(int distance) {
    FGrid->Scroll(distance);
}

void TGridDataLink::EditingChanged() {
    FGrid->EditingChanged();
}

// A field shown in some column selects that column and focuses the grid; *field is then set to
// null to mark it handled. A field the grid does not show is left as it is.
void TGridDataLink::FocusControl(TField** field) {
    if (!field || !*field) return;
    for (int i = 0; i < FieldCount(); ++i) {
        if (Fields(i) != *field) continue;
        FGrid->SetSelectedIndex(i);
        if (FGrid->CanFocus()) FGrid->SetFocus();
        *field = nullptr;
        return;
    }
}

void TGridDataLink::LayoutChanged() {
    FGrid->LayoutChanged();
}

void TGridDataLink::RecordChanged(TField* field) {
    FGrid->RecordChanged(field);
}

// Called when pending edits must reach the record; the grid writes its editor text, if any, into
// the field.
void TGridDataLink::UpdateData() {
    FGrid->UpdateData();
}

// ---- TCustomDBGrid --------------------------------------------------------------

TCustomDBGrid::TCustomDBGrid(TComponent* AOwner)
    : TCustomGrid(AOwner), FDataLink(this), FTitleFont(std::make_unique<TFont>()) {
    // Copied before OnChange is set, so this copy does not call TitleFontChanged and FTitleFontSet
    // stays false; the title font then keeps following Font.
    FTitleFont->Assign(Font());
    FTitleFont->OnChange = [this](TObject* sender) { TitleFontChanged(sender); };
    PublishEvent("OnColEnter", OnColEnter);
    PublishEvent("OnColExit", OnColExit);
    PublishEvent("OnDrawDataCell", OnDrawDataCell);
    SetBounds(Left(), Top(), 320, 120);
    // Emptied first so that SetOptions sees an empty old set and runs a full LayoutChanged instead
    // of only repainting.
    FOptions = {};
    SetOptions({dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                dgConfirmDelete, dgCancelOnExit});
}

TCustomDBGrid::~TCustomDBGrid() {
    // The lock is never lowered, so any LayoutChanged set off by detaching the source below
    // returns at once.
    ++FLayoutLock; // no layout while the grid goes
    FDataLink.SetDataSource(nullptr);
}

// The free notification moves with the link, so Notification learns when the linked source is
// destroyed and never hears about the old one again.
void AttachDataSource(TComponent* control, TDataLink& link, TDataSource* source) {
    if (TDataSource* old = link.DataSource()) old->RemoveFreeNotification(control);
    link.SetDataSource(source);
    if (source) source->FreeNotification(control);
}

void TCustomDBGrid::SetDataSource(TDataSource* value) {
    // The same source again does nothing; otherwise the columns are rebuilt for the new dataset.
    if (value == FDataLink.DataSource()) return;
    AttachDataSource(this, FDataLink, value);
    LayoutChanged();
}

void TCustomDBGrid::Notification(TComponent* component, TOperation operation) {
    TCustomGrid::Notification(component, operation);
    // Detaching through SetDataSource also rebuilds the layout, leaving a grid with no fields.
    if (DataSourceRemoved(FDataLink, component, operation)) SetDataSource(nullptr);
}

TField* TCustomDBGrid::FieldAt(int col) const {
    // Grid column to field index, e.g. with the indicator column 3 maps to field 2 and column 0 to
    // -1, which gives null.
    return FDataLink.Fields(col - FIndicatorOffset);
}

void TCustomDBGrid::SetSelectedIndex(int value) {
    // Through MoveCol, so the column is clamped and pending text is written first.
    MoveCol(value + FIndicatorOffset);
}

void TCustomDBGrid::SetSelectedField(TField* value) {
    // A field the grid does not show leaves the selection where it is.
    for (int i = 0; i < FieldCount(); ++i)
        if (Fields(i) == value) {
            SetSelectedIndex(i);
            return;
        }
}

void TCustomDBGrid::SetOptions(TDBGridOptions value) {
    // Row select and an always-shown editor exclude each other; row select wins.
    if (value.Contains(dgRowSelect)) value.Exclude(dgAlwaysShowEditor);
    const TDBGridOptions old = FOptions;
    FOptions = value;
    TGridOptions grid;
    if (value.Contains(dgEditing)) grid << goEditing;
    if (value.Contains(dgAlwaysShowEditor)) grid << goAlwaysShowEditor;
    if (value.Contains(dgTabs)) grid << goTabs;
    if (value.Contains(dgRowSelect)) grid << goRowSelect;
    // Column lines turn on the vertical lines of both fixed and data cells; row lines do the same
    // horizontally.
    if (value.Contains(dgColLines)) grid << goFixedVertLine << goVertLine;
    if (value.Contains(dgRowLines)) grid << goFixedHorzLine << goHorzLine;
    if (value.Contains(dgColumnResize)) grid << goColSizing;
    TCustomGrid::SetOptions(grid);
    const TDBGridOptions layout{dgTitles, dgIndicator};
    // Only a change to titles or indicator, or the first call from the constructor, changes rows
    // and columns; other options just repaint.
    if ((old * layout) != (value * layout) || old.Empty())
        LayoutChanged();
    else
        Invalidate();
}

void TCustomDBGrid::SetReadOnly(bool value) {
    if (FReadOnly == value) return;
    FReadOnly = value;
    // Turning read-only on hides an open editor so no more text can be typed.
    if (value) HideEditor();
    Invalidate();
}

void TCustomDBGrid::SetDefaultDrawing(bool value) {
    FDefaultDrawing = value;
    Invalidate();
}

void TCustomDBGrid::TitleFontChanged(TObject*) {
    // A change not caused by syncing with Font marks the title font as chosen, so CM_FONTCHANGED
    // stops overwriting it.
    if (!FSyncingTitleFont) FTitleFontSet = true;
    LayoutChanged();
}

void TCustomDBGrid::CreateParams(TCreateParams& params) {
    TCustomGrid::CreateParams(params);
    // The vertical bar's range and position come from GetVertScrollInfo, which follows the dataset
    // rather than the grid's rows.
    params.Style |= WS_VSCROLL;
}

void TCustomDBGrid::CreateWnd() {
    TCustomGrid::CreateWnd();
    // The layout is rebuilt once the window exists.
    LayoutChanged();
}

// ---- Layout -----------------------------------------------------------------------

void TCustomDBGrid::LayoutChanged() {
    // Already inside a layout pass; returning stops recursion from the column and row setters
    // below.
    if (FLayoutLock > 0) return;
    CounterScope lock(FLayoutLock);
    // Column and row changes below are the grid following its layout, not moves to pass on to the
    // dataset.
    CounterScope internal(FInternalMove);
    FDataLink.ClearMapping();
    // An inactive link leaves the mapping empty, so the grid shows one empty data column.
    if (FDataLink.Active()) DefineFieldMap();
    FIndicatorOffset = FOptions.Contains(dgIndicator) ? 1 : 0;
    FTitleOffset = FOptions.Contains(dgTitles) ? 1 : 0;
    // At least one data column even without fields, plus the indicator: 4 fields with an indicator
    // give 5 columns, none give 2.
    SetColCount(std::max(1, FieldCount()) + FIndicatorOffset);
    SetFixedCols(FIndicatorOffset);
    // Keeps at least one row below the title rows before they are made fixed.
    if (RowCount() <= FTitleOffset) SetRowCount(FTitleOffset + 1);
    SetFixedRows(FTitleOffset);
    UpdateRowHeights();
    SetColumnAttributes();
    UpdateRowCount();
    UpdateScrollBars();
    UpdateActive();
    Invalidate();
}

void TCustomDBGrid::DefineFieldMap() {
    FDataLink.SetDefaultFields(true);
    // Fields not visible get no column; the others keep the dataset's order.
    for (TField* f : DataSet()->FieldList())
        if (f->Visible()) FDataLink.AddMapping(f->FieldName());
}

int TCustomDBGrid::CharWidth() const {
    TCanvas canvas;
    canvas.Font()->Assign(Font());
    // Never below 1, so ColWidthsChanged cannot divide by zero.
    return std::max(1, canvas.TextWidth(QStringLiteral("0")));
}

void TCustomDBGrid::UpdateRowHeights() {
    TCanvas canvas;
    canvas.Font()->Assign(Font());
    // Text height of "Wg" plus the margins: 13 pixels of text give 17-pixel rows.
    const int height = canvas.TextHeight(QStringLiteral("Wg")) + 2 * kCellMargin;
    if (DefaultRowHeight() != height) SetDefaultRowHeight(height);
    // With titles, row 0 is measured in the title font; without them row 0 is a data row and gets
    // the data height.
    if (FTitleOffset > 0) {
        canvas.Font()->Assign(FTitleFont.get());
        SetRowHeights(0, canvas.TextHeight(QStringLiteral("Wg")) + 2 * kCellMargin);
    } else {
        SetRowHeights(0, height);
    }
}

void TCustomDBGrid::SetColumnAttributes() {
    // Held so that ColWidthsChanged does not write the widths set here back into the fields'
    // DisplayWidth.
    CounterScope lock(FLayoutLock);
    const int charWidth = CharWidth();
    TCanvas title;
    title.Font()->Assign(FTitleFont.get());
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        if (!f) continue;
        // DisplayWidth counts characters: 10 characters at 7 pixels give 74 pixels, widened to the
        // title label if that is wider.
        int width = f->DisplayWidth() * charWidth + 2 * kCellMargin;
        if (FTitleOffset > 0)
            width = std::max(width, title.TextWidth(f->DisplayLabel()) + 2 * kCellMargin);
        SetColWidths(i + FIndicatorOffset, width);
        // Read-only fields lose their tab stop, so Tab skips them.
        SetTabStops(i + FIndicatorOffset, !f->ReadOnly());
    }
    // With no fields the lone data column takes the default width.
    if (FieldCount() == 0) SetColWidths(FIndicatorOffset, DefaultColWidth());
    if (FIndicatorOffset > 0) {
        SetColWidths(0, kIndicatorWidth);
        SetTabStops(0, false);
    }
}

// Whole data rows that fit below the title row.
int TCustomDBGrid::DataRowsThatFit() const {
    // Each row takes its height plus one grid line; adding one line to the space covers the last
    // row, which needs none after it. With 200 pixels, a 17-pixel title, 17-pixel rows and 1-pixel
    // lines: (182 + 1) / 18 = 10 rows.
    const int line = GridLineWidth();
    int available = ClientRect().Height();
    if (FTitleOffset > 0) available -= RowHeights(0) + line;
    return std::max(1, (available + line) / (DefaultRowHeight() + line));
}

void TCustomDBGrid::UpdateRowCount() {
    CounterScope internal(FInternalMove);
    if (!FDataLink.Active()) {
        SetRowCount(FTitleOffset + 1);
    } else {
        // The link buffers as many records as fit, and the grid then has one row per buffered
        // record.
        FDataLink.SetBufferCount(DataRowsThatFit());
        // An empty dataset still gets one data row.
        SetRowCount(FTitleOffset + std::max(1, FDataLink.RecordCount()));
    }
    SetFixedRows(FTitleOffset);
    // The rows show only the buffered window, so the grid itself never scrolls them.
    SetTopRow(FTitleOffset);
}

void TCustomDBGrid::UpdateActive() {
    if (!FDataLink.Active()) return;
    // With a title row, active record 3 sits in grid row 4.
    const int row = FTitleOffset + FDataLink.ActiveRecord();
    if (row != Row()) {
        if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
        CounterScope internal(FInternalMove);
        // The base move is called directly, under FInternalMove, so the grid follows the dataset
        // without sending the move back to it.
        TCustomGrid::MoveColRow(Col(), row, true, false);
    }
    // An editor still open shows the text of the now current record.
    if (EditorMode()) UpdateEdit();
}

void TCustomDBGrid::ColWidthsChanged() {
    TCustomGrid::ColWidthsChanged();
    // Only a user's resize with FUpdateFields set is written back; layout passes and an inactive
    // link are skipped.
    if (!FUpdateFields || FLayoutLock > 0 || !FDataLink.Active()) return;
    CounterScope lock(FLayoutLock);
    const int charWidth = CharWidth();
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        if (!f) continue;
        // Back to characters: 74 pixels at 7 per character give (74 - 4) / 7 = 10; never below 1.
        const int width =
            std::max(1, (ColWidths(i + FIndicatorOffset) - 2 * kCellMargin) / charWidth);
        if (f->DisplayWidth() != width) f->SetDisplayWidth(width);
    }
}

// ---- Data link notifications ---------------------------------------------------------

void TCustomDBGrid::LinkActive(bool value) {
    // A closed dataset ends any edit: the editor goes and typed text is dropped.
    if (!value) {
        HideEditor();
        FEditModified = false;
    }
    LayoutChanged();
}

void TCustomDBGrid::DataChanged() {
    if (!FDataLink.Active()) return;
    // Once the dataset leaves edit and insert, pending text belongs to no record and is dropped.
    if (!Editing(DataSet())) FEditModified = false;
    UpdateRowCount();
    UpdateScrollBars();
    UpdateActive();
    Invalidate();
    AccNotify(TAccEvent::RowsChanged);
}

void TCustomDBGrid::EditingChanged() {
    if (!Editing(DataSet())) FEditModified = false;
    // Only the indicator mark depends on the dataset's state, so only that cell is repainted.
    if (FIndicatorOffset > 0) InvalidateCell(0, Row());
}

void TCustomDBGrid::RecordChanged(TField* field) {
    InvalidateRow(Row());
    // A null field means the whole record; the editor is reloaded only when nothing has been
    // typed, so the user's text is not overwritten.
    if (EditorMode() && !FEditModified && (!field || field == SelectedField())) UpdateEdit();
}

void TCustomDBGrid::Scroll(int distance) {
    if (!FDataLink.Active()) return;
    // The rows are rebuilt only when the buffered count differs from the data rows or the active
    // record falls below the last row.
    if (FDataLink.RecordCount() != RowCount() - FTitleOffset ||
        FDataLink.ActiveRecord() >= RowCount() - FTitleOffset)
        UpdateRowCount();
    UpdateScrollBars();
    UpdateActive();
    // Other records now fill the rows: the editor closes unless always shown, and if still open it
    // reloads its text.
    if (distance != 0) {
        if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
        if (EditorMode()) UpdateEdit();
    }
    Invalidate();
    // The rows show other records: the current cell reads anew although it
    // stayed where it was.
    if (distance != 0) {
        AccNotify(TAccEvent::RowsChanged);
        int row = 0, col = 0;
        if (AccCurrentCell(row, col)) AccNotify(TAccEvent::CurrentCell, row, col);
    }
}

void TCustomDBGrid::UpdateData() {
    // Nothing typed means nothing to write.
    if (!FEditModified) return;
    // A text the field cannot take raises its conversion error here; the
    // editor keeps the text for correction.
    if (TField* f = SelectedField()) f->SetText(FEditText);
    // Cleared only after SetText succeeds, so a rejected text stays pending.
    FEditModified = false;
    InvalidateRow(Row());
}

// ---- Editing ------------------------------------------------------------------------------

String TCustomDBGrid::GetEditText(int col, int row) {
    // In the current column the editor shows the pending text rather than the field's; the row is
    // not used because the field reads the active record.
    if (FEditModified && col == Col()) return FEditText;
    TField* f = FieldAt(col);
    return f && FDataLink.Active() ? f->Text() : String();
}

void TCustomDBGrid::SetEditText(int col, int row, const String& value) {
    // The editor following the grid to another cell is no edit of the user's.
    if (FInternalMove > 0 || col != Col()) return;
    TField* f = FieldAt(col);
    if (!f || !FDataLink.Active()) return;
    // Text equal to the field's while nothing is pending, such as the editor first showing its
    // value, starts no edit.
    if (!FEditModified && value == f->Text()) return;
    FEditText = value;
    // The text is kept on each change, but the dataset is put into edit only on the first.
    if (FEditModified) return;
    // Set before Edit, so that RecordChanged raised during Edit does not reload the editor over
    // the typed text.
    FEditModified = true;
    try {
        FDataLink.Edit();
    } catch (...) {
        FEditModified = false;
        throw;
    }
    // A dataset that did not enter edit or insert keeps nothing to write.
    if (!FDataLink.Editing()) FEditModified = false;
}

bool TCustomDBGrid::CanEditModify() {
    TField* f = SelectedField();
    // Blob fields are edited as text only when an OnSetText handler takes the text.
    return !FReadOnly && FDataLink.Active() && !FDataLink.ReadOnly() && f && f->CanModify() &&
           (!f->IsBlob() || f->OnSetText.Assigned());
}

int TCustomDBGrid::GetEditLimit() {
    TField* f = SelectedField();
    // String fields limit typing to their Size; others give 0.
    return f && f->DataType() == ftString ? f->Size() : 0;
}

bool TCustomDBGrid::CanEditShow() {
    // With row select the editor is never shown.
    return FOptions.Contains(dgEditing) && !FOptions.Contains(dgRowSelect) &&
           TCustomGrid::CanEditShow() && CanEditModify();
}

bool TCustomDBGrid::CanInsertOrDelete() const {
    TDataSet* ds = DataSet();
    return !FReadOnly && FDataLink.Active() && !FDataLink.ReadOnly() && ds && ds->CanModify();
}

void TCustomDBGrid::DeleteCurrent() {
    TDataSet* ds = DataSet();
    // An empty dataset has nothing to delete unless it is inserting a record.
    if (!CanInsertOrDelete() || (ds->IsEmpty() && ds->State() != dsInsert)) return;
    if (FOptions.Contains(dgConfirmDelete) && !ConfirmAction(QStringLiteral("Delete record?")))
        return;
    // Pending text is dropped so it is not written into a record being deleted.
    FEditModified = false;
    ds->Delete();
}

// ---- Moving -------------------------------------------------------------------------------

void TCustomDBGrid::MoveColRow(int col, int row, bool moveAnchor, bool show) {
    // While following the dataset, or with no data, the grid moves by itself.
    if (FInternalMove > 0 || !FDataLink.Active()) {
        TCustomGrid::MoveColRow(col, row, moveAnchor, show);
        return;
    }
    // Rows are records: the dataset moves and the grid follows it.
    if (row != Row() && row >= FTitleOffset) DataSet()->MoveBy(row - Row());
    if (col != Col()) MoveCol(col);
}

void TCustomDBGrid::MoveCol(int col) {
    // The lower bound keeps the indicator column from being selected, unless it is the only
    // column.
    col = std::clamp(col, std::min(FIndicatorOffset, ColCount() - 1), ColCount() - 1);
    if (col == Col()) return;
    // The edited text goes into its field before the column changes.
    if (FEditModified) FDataLink.UpdateRecord();
    // OnColExit fires before the move and OnColEnter after it, both only when the column really
    // changes.
    ColExit();
    {
        CounterScope internal(FInternalMove);
        TCustomGrid::MoveColRow(col, Row(), true, true);
    }
    ColEnter();
}

void TCustomDBGrid::ColEnter() {
    OnColEnter(this);
}

void TCustomDBGrid::ColExit() {
    OnColExit(this);
}

// ---- Scrolling ----------------------------------------------------------------------------

void TCustomDBGrid::GetVertScrollInfo(TScrollBarInfo& info) const {
    // The defaults leave a range of 0 to 0, used when no active dataset is linked.
    const TScrollStyle bars = ScrollBars();
    info.Visible = bars == ssVertical || bars == ssBoth;
    info.Min = 0;
    info.Max = 0;
    info.PageStep = 1;
    info.Position = 0;
    TDataSet* ds = FDataLink.DataSet();
    if (!FDataLink.Active() || !ds) return;
    if (ds->IsSequenced()) {
        const qint64 count = ds->RecordCount();
        const qint64 recNo = std::max(ds->RecNo(), 1);
        // Up to 32767 records the thumb stands at RecNo from 1 to the count, and a page is the
        // buffered rows; a RecNo below 1 counts as 1.
        if (count <= kMaxScrollRange) {
            info.Min = 1;
            info.Max = int(std::max<qint64>(count, 1));
            info.Position = int(recNo);
            info.PageStep = std::max(1, FDataLink.BufferCount());
        } else {
            info.Max = kMaxScrollRange;
            // Longer datasets are scaled: 100001 records with RecNo 50001 give 50000 * 32767 /
            // 100000 = 16383.
            info.Position = int((recNo - 1) * kMaxScrollRange / std::max<qint64>(count - 1, 1));
        }
        return;
    }
    // A dataset without record numbers has only three positions: top at Bof, bottom at Eof, middle
    // otherwise.
    info.Max = kUnsequencedBottom;
    info.Position = ds->Bof()   ? kUnsequencedTop
                    : ds->Eof() ? kUnsequencedBottom
                                : kUnsequencedMiddle;
}

void TCustomDBGrid::Scroll(int bar, int code, int position) {
    // Only the vertical bar moves through records; the horizontal one scrolls columns as usual.
    if (bar != SB_VERT) {
        TCustomGrid::Scroll(bar, code, position);
        return;
    }
    if (!FDataLink.Active()) return;
    AcquireFocus();
    TDataSet* ds = DataSet();
    auto thumb = [&] {
        if (ds->IsSequenced()) {
            const qint64 count = ds->RecordCount();
            qint64 target = position;
            if (count > kMaxScrollRange)
                target = 1 + qint64(position) * (count - 1) / kMaxScrollRange;
            const int recNo = ds->RecNo();
            // A RecNo of 0 or less, or the same record, moves nothing.
            if (recNo > 0 && target != recNo) ds->MoveBy(int(target - recNo));
        } else if (position <= kUnsequencedTop) {
            ds->First();
        } else if (position >= kUnsequencedBottom) {
            ds->Last();
        }
    };
    switch (code) {
    case SB_LINEUP:
        ds->Prior();
        break;
    case SB_LINEDOWN:
        ds->Next();
        break;
    case SB_PAGEUP:
        // A page is as many records as whole rows fit.
        ds->MoveBy(-DataRowsThatFit());
        break;
    case SB_PAGEDOWN:
        ds->MoveBy(DataRowsThatFit());
        break;
    case SB_THUMBPOSITION:
        thumb();
        break;
    case SB_THUMBTRACK:
        // Dragging moves records only with thumb tracking; otherwise only the drop does.
        if (TCustomGrid::Options().Contains(goThumbTracking)) thumb();
        break;
    case SB_TOP:
        ds->First();
        break;
    case SB_BOTTOM:
        ds->Last();
        break;
    default:
        break;
    }
    // The bar is set from the dataset's new position whatever the code was.
    UpdateScrollBars();
}

// ---- Painting -----------------------------------------------------------------------------

bool TCustomDBGrid::HighlightCell(int dataCol, int dataRow, const String& value,
                                  TGridDrawState state) {
    // A selected cell is highlighted only with dgAlwaysShowSelection or while the grid or its
    // editor has the focus.
    if (!state.Contains(gdSelected)) return false;
    return FOptions.Contains(dgAlwaysShowSelection) || Focused() ||
           (InplaceEditor() && InplaceEditor()->Focused());
}

void TCustomDBGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    TCanvas* canvas = Canvas();
    // A title cell shows its field's label in the title font; the corner cell above the indicator
    // is left undrawn.
    if (row < FTitleOffset) {
        if (col < FIndicatorOffset) return;
        TField* f = FieldAt(col);
        canvas->Font()->Assign(FTitleFont.get());
        canvas->Brush()->SetColor(FixedColor());
        DrawCellText(canvas, rect, rect.Left + kCellMargin, f ? f->DisplayLabel() : String());
        return;
    }
    const int dataRow = row - FTitleOffset;
    if (col < FIndicatorOffset) {
        DrawIndicator(rect, dataRow);
        return;
    }
    TField* f = FieldAt(col);
    // Columns without a field and rows below the last buffered record are filled with the
    // background.
    if (!f || !FDataLink.Active() || dataRow >= FDataLink.RecordCount()) {
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(rect);
        return;
    }
    // Selection is worked out again from the current cell: the whole current row with row select,
    // else only the current cell.
    state.Exclude(gdSelected);
    const bool selected =
        FOptions.Contains(dgRowSelect) ? row == Row() : row == Row() && col == Col();
    if (selected) state.Include(gdSelected);
    // The field reads the record of this row while the cell is drawn.
    const int active = FDataLink.ActiveRecord();
    // The destructor puts the active record back even if DisplayText or OnDrawDataCell raises,
    // since other code reads it as the current record.
    struct Restore {
        TGridDataLink& link;
        int record;
        ~Restore() { link.SetActiveRecord(record); }
    } restore{FDataLink, active};
    FDataLink.SetActiveRecord(dataRow);
    const String text = f->DisplayText();
    const bool highlight = HighlightCell(col - FIndicatorOffset, dataRow, text, state);
    canvas->Brush()->SetColor(highlight ? clHighlight : Color());
    canvas->Font()->Assign(Font());
    if (highlight) canvas->Font()->SetColor(clHighlightText);
    // With default drawing off, OnDrawDataCell draws the text itself on the brush and font set
    // above.
    if (FDefaultDrawing) {
        int x = rect.Left + kCellMargin;
        switch (f->Alignment()) {
        case taRightJustify:
            // Right alignment ends the text one margin before the cell's right edge.
            x = rect.Right - kCellMargin - canvas->TextWidth(text);
            break;
        case taCenter:
            x = rect.Left + (rect.Width() - canvas->TextWidth(text)) / 2;
            break;
        default:
            break;
        }
        DrawCellText(canvas, rect, x, text, CellEmphasis(f, text));
    }
    DrawDataCell(rect, f, state);
}

// No emphasis for any cell.
TTextSpan TCustomDBGrid::CellEmphasis(TField*, const String&) {
    return {};
}

void TCustomDBGrid::DrawDataCell(const TRect& rect, TField* field, TGridDrawState state) {
    OnDrawDataCell(this, rect, field, state);
}

// The current record's mark: an arrow while browsing, an I-beam while the
// record is edited, a star for a new record.
void TCustomDBGrid::DrawIndicator(const TRect& rect, int dataRow) {
    // Only the active record's row gets a mark.
    if (!FDataLink.Active() || dataRow != FDataLink.ActiveRecord()) return;
    TCanvas* canvas = Canvas();
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetWidth(1);
    canvas->Brush()->SetColor(clBlack);
    const int cx = (rect.Left + rect.Right) / 2, cy = (rect.Top + rect.Bottom) / 2;
    switch (DataSet()->State()) {
    case dsEdit:
        // Edit state: a vertical line with short bars at both ends.
        canvas->MoveTo(cx, cy - 5);
        canvas->LineTo(cx, cy + 6);
        canvas->MoveTo(cx - 2, cy - 5);
        canvas->LineTo(cx + 3, cy - 5);
        canvas->MoveTo(cx - 2, cy + 5);
        canvas->LineTo(cx + 3, cy + 5);
        break;
    case dsInsert:
        // Insert state: three crossing lines forming a star.
        canvas->MoveTo(cx, cy - 4);
        canvas->LineTo(cx, cy + 5);
        canvas->MoveTo(cx - 4, cy - 2);
        canvas->LineTo(cx + 5, cy + 3);
        canvas->MoveTo(cx - 4, cy + 2);
        canvas->LineTo(cx + 5, cy - 3);
        break;
    default:
        // Browsing: a filled triangle pointing right.
        canvas->Polygon({TPoint(cx - 2, cy - 4), TPoint(cx + 2, cy), TPoint(cx - 2, cy + 4)});
        break;
    }
}

// ---- Keyboard ------------------------------------------------------------------------------

void TCustomDBGrid::KeyDown(WORD& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    // A key the base handler set to 0 was already handled.
    if (key == 0 || !FDataLink.Active() || !CanGridAcceptKey(key, shift)) return;
    TDataSet* ds = DataSet();
    const bool ctrl = shift.Contains(ssCtrl);
    const bool canAppend = FOptions.Contains(dgEditing) && CanInsertOrDelete();
    const int page = DataRowsThatFit();
    // Next tab stop after `from` in direction `step`, or -1; passing ColCount searches back from
    // the last column, and FIndicatorOffset - 1 searches forward from the first data column.
    auto nextTabStop = [&](int from, int step) {
        for (int c = from + step; c >= FIndicatorOffset && c < ColCount(); c += step)
            if (TabStops(c)) return c;
        return -1;
    };
    switch (key) {
    case VK_UP:
        if (ctrl) {
            ds->First();
        } else if (ds->State() == dsInsert && !ds->Modified() && !FEditModified && ds->Eof()) {
            ds->Cancel();
        } else {
            ds->Prior();
        }
        break;
    case VK_DOWN:
        if (ctrl) {
            ds->Last();
        } else if (ds->State() == dsInsert && !ds->Modified() && !FEditModified) {
            // Down from an untouched new record at the end keeps it; elsewhere it is cancelled.
            if (!ds->Eof()) ds->Cancel();
        } else {
            ds->Next();
            // Moving down past the last record appends one when editing is allowed.
            if (ds->Eof() && canAppend) ds->Append();
        }
        break;
    case VK_PRIOR:
        if (ctrl)
            ds->First();
        else
            ds->MoveBy(-page);
        break;
    case VK_NEXT:
        if (ctrl)
            ds->Last();
        else
            ds->MoveBy(page);
        break;
    case VK_HOME:
        if (ctrl)
            ds->First();
        else
            MoveCol(FIndicatorOffset);
        break;
    case VK_END:
        if (ctrl)
            ds->Last();
        else
            MoveCol(ColCount() - 1);
        break;
    case VK_LEFT:
        if (FOptions.Contains(dgRowSelect))
            SetLeftCol(LeftCol() - 1);
        else
            MoveCol(Col() - 1);
        break;
    case VK_RIGHT:
        if (FOptions.Contains(dgRowSelect))
            SetLeftCol(LeftCol() + 1);
        else
            MoveCol(Col() + 1);
        break;
    case VK_TAB: {
        if (!FOptions.Contains(dgTabs)) return;
        const bool back = shift.Contains(ssShift);
        const int next = nextTabStop(Col(), back ? -1 : 1);
        if (next >= 0) {
            MoveCol(next);
        } else if (back) {
            // MoveBy gives how far it moved; 0 means no earlier record, and the column stays.
            if (!ds->Bof() && ds->MoveBy(-1) != 0) {
                const int last = nextTabStop(ColCount(), -1);
                MoveCol(last >= 0 ? last : ColCount() - 1);
            }
        } else {
            // Written before the record changes, so the typed text reaches the record it was typed
            // into.
            if (FEditModified) FDataLink.UpdateRecord();
            ds->Next();
            // Not while inserting already, so Tab on a blank new row adds no second one.
            if (ds->Eof() && canAppend && ds->State() != dsInsert) ds->Append();
            const int first = nextTabStop(FIndicatorOffset - 1, 1);
            MoveCol(first >= 0 ? first : FIndicatorOffset);
        }
        break;
    }
    case VK_INSERT:
        // Ctrl+Insert is left unhandled, and so is Insert without the right to add records.
        if (ctrl || !canAppend) return;
        ds->Insert();
        break;
    case VK_DELETE:
        // Plain Delete is left to the editor's text; only Ctrl+Delete removes the record.
        if (!ctrl) return;
        DeleteCurrent();
        break;
    case VK_F2:
        if (CanEditShow()) ShowEditor();
        break;
    case VK_ESCAPE:
        // Sent as a key-down alone by a control floating over the grid,
        // too; the Esc character of a key typed here finds nothing left.
        CancelRecordEdit();
        break;
    default:
        // Unhandled keys keep their code for later handlers.
        return;
    }
    key = 0;
}

void TCustomDBGrid::KeyPress(QChar& key) {
    // Only Enter and Esc are handled here; other characters go to the grid's editing.
    if (key != QChar(13) && key != QChar(27)) {
        TCustomGrid::KeyPress(key);
        return;
    }
    // The control's handler sees the key first and may clear it.
    TCustomControl::KeyPress(key);
    if (key.isNull()) return;
    const bool enter = key == QChar(13);
    key = QChar();
    if (!FDataLink.Active()) return;
    TDataSet* ds = DataSet();
    const bool keepEditor = FOptions.Contains(dgAlwaysShowEditor);
    if (enter) {
        // Enter with the editor open or the record in edit posts the record; otherwise it opens
        // the editor where allowed.
        if (EditorMode() || Editing(ds)) {
            // The text goes into the field (or its error to the user) and the
            // record is written.
            FDataLink.UpdateRecord();
            if (Editing(ds)) ds->Post();
            if (!keepEditor) HideEditor();
        } else if (CanEditShow()) {
            ShowEditor();
        }
        return;
    }
    CancelRecordEdit();
}

// Esc: the record's changes and the editor's text are given up.
void TCustomDBGrid::CancelRecordEdit() {
    // Typed text is given up along with the record's changes.
    FEditModified = false;
    if (Editing(DataSet())) DataSet()->Cancel();
    // An always-shown editor stays open and reloads the field's text.
    if (!FOptions.Contains(dgAlwaysShowEditor))
        HideEditor();
    else
        UpdateEdit();
}

// ---- Mouse --------------------------------------------------------------------------------

bool TCustomDBGrid::AcquireFocus() {
    // The grid takes the focus only when FTakesFocusOnClick is set and neither it nor its editor
    // has it.
    if (FTakesFocusOnClick && CanFocus() && !Focused() &&
        !(InplaceEditor() && InplaceEditor()->Focused()))
        SetFocus();
    // True when no focus is needed or the grid or its editor holds it.
    return !FTakesFocusOnClick || Focused() || (InplaceEditor() && InplaceEditor()->Focused());
}

void TCustomDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    const TGridCoord cell = MouseCoord(x, y);
    // Other buttons, clicks outside cells, title clicks and an inactive link get the grid's usual
    // handling, such as column sizing.
    if (!FDataLink.Active() || button != mbLeft || cell.X < 0 || cell.Y < FTitleOffset) {
        TCustomGrid::MouseDown(button, shift, x, y);
        return;
    }
    // A data cell or the indicator: the dataset moves to the row's record.
    AcquireFocus();
    // The control's handler, not the grid's, so the base grid does not move its current cell by
    // itself.
    TCustomControl::MouseDown(button, shift, x, y);
    const TGridCoord before{Col(), Row()};
    // The record moves by the row difference: a click on row 6 from row 2 is MoveBy(4); a click on
    // the indicator moves only the record.
    if (cell.Y != Row()) DataSet()->MoveBy(cell.Y - Row());
    if (cell.X >= FIndicatorOffset) MoveCol(cell.X);
    const bool moved = !(before == TGridCoord{Col(), Row()});
    // A click on another cell closes the editor unless it is always shown.
    if (moved && EditorMode() && !FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
    if (shift.Contains(ssDouble) && CanEditShow()) ShowEditor();
}

void TCustomDBGrid::MouseMove(TShiftState shift, int x, int y) {
    TCustomGrid::MouseMove(shift, x, y);
}

void TCustomDBGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomGrid::MouseUp(button, shift, x, y);
}

// ---- Messages -----------------------------------------------------------------------------

void TCustomDBGrid::WndProc(TMessage& m) {
    switch (m.Msg) {
    // The result holds the address of the grid's link.
    case CM_GETDATALINK:
        m.Result = LRESULT(&FDataLink);
        return;
    case WM_SIZE:
        TCustomGrid::WndProc(m);
        if (FDataLink.Active()) {
            // After the base resize, the number of rows that fit may differ, so the buffer and
            // rows are rebuilt.
            UpdateRowCount();
            UpdateScrollBars();
            UpdateActive();
        }
        return;
    case CM_FONTCHANGED:
        TCustomGrid::WndProc(m);
        // The title font follows Font until chosen; FSyncingTitleFont keeps this copy from
        // counting as a choice.
        if (!FTitleFontSet) {
            FSyncingTitleFont = true;
            FTitleFont->Assign(Font());
            FSyncingTitleFont = false;
        }
        LayoutChanged();
        return;
    case CM_EXIT:
        if (FDataLink.Active()) {
            TDataSet* ds = DataSet();
            try {
                // Leaving the grid drops an untouched new record with dgCancelOnExit; otherwise
                // pending edits are written.
                if (FOptions.Contains(dgCancelOnExit) && ds->State() == dsInsert &&
                    !ds->Modified() && !FEditModified)
                    ds->Cancel();
                else
                    FDataLink.UpdateRecord();
            } catch (...) {
                // The user corrects the text where it was typed.
                if (EditorMode() && InplaceEditor() && InplaceEditor()->CanFocus())
                    InplaceEditor()->SetFocus();
                else if (CanFocus())
                    SetFocus();
                // After a failed write the focus returns to the editor, or the grid, so the user
                // can correct the text; the base handler is not reached.
                throw;
            }
        }
        break;
    default:
        break;
    }
    TCustomGrid::WndProc(m);
}

// ---- TDBGrid ------------------------------------------------------------------------------

TDBGrid::TDBGrid(TComponent* AOwner) : TCustomDBGrid(AOwner) {
}

// ---- Accessibility -------------------------------------------------------------------

String TCustomDBGrid::CellDisplayText(int col, int row) const {
    // The indicator column has no text, and the title row gives the field's label.
    if (col < FIndicatorOffset) return {};
    TField* f = FieldAt(col);
    if (!f) return {};
    if (row < FTitleOffset) return f->DisplayLabel();
    const int dataRow = row - FTitleOffset;
    auto& link = const_cast<TGridDataLink&>(FDataLink);
    // Rows below the last buffered record have no text.
    if (!link.Active() || dataRow >= link.RecordCount()) return {};
    // The field reads the row's record, as when the cell is drawn; whoever
    // draws the column (grid hosting) may speak for it meanwhile.
    const int active = link.ActiveRecord();
    TFinally restore([&] { link.SetActiveRecord(active); });
    link.SetActiveRecord(dataRow);
    TAccCellText question{col, row, f->DisplayText()};
    // A handler of CM_ACCCELLTEXT may replace question.Text; otherwise the field's display text is
    // returned.
    const_cast<TCustomDBGrid*>(this)->Perform(CM_ACCCELLTEXT, 0, LPARAM(&question));
    return question.Text;
}
