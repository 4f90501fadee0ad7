#pragma once
/// @file
/// The data grid: one row per record of the data link's window over a
/// dataset, one column per field, a title row with the fields' labels and an
/// indicator column that marks the current record and its state. It never
/// reads more records than it shows: its data link's buffer count is the
/// number of rows that fit.

#include "DB.h"
#include "Grids.h"

#include <QPointer>
#include <functional>

class TCustomDBGrid;

/// Points `link` at `source` and has `control` told when that source goes
/// away (the control then detaches, see DataSourceRemoved).
void AttachDataSource(TComponent* control, TDataLink& link, TDataSource* source);
/// Whether `component` leaving (`operation`) is the data source of `link`.
inline bool DataSourceRemoved(const TDataLink& link, TComponent* component, TOperation operation) {
    return operation == opRemove && component == link.DataSource();
}

namespace DBGrids {
Q_NAMESPACE
enum TDBGridOption {
    dgEditing,
    dgAlwaysShowEditor,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgRowSelect,
    dgAlwaysShowSelection,
    dgConfirmDelete,
    dgCancelOnExit
};
Q_ENUM_NS(TDBGridOption)
} // namespace DBGrids
using namespace DBGrids;

using TDBGridOptions = TSet<TDBGridOption>;
using TDrawDataCellEvent = TEvent<TObject*, TRect, TField*, TGridDrawState>;

/// The grid's link to its data source: it keeps the field map (which field
/// each data column shows) and hands the dataset's notifications to the grid.
class TGridDataLink : public TDataLink {
    Q_OBJECT
public:
    explicit TGridDataLink(TCustomDBGrid* grid);

    /// Adds the dataset's field `fieldName` as the next column; false when
    /// the dataset has no such field.
    bool AddMapping(const String& fieldName);
    void ClearMapping();
    int FieldCount() const { return int(FFields.size()); }
    TField* Fields(int index) const;
    /// The map holds the dataset's visible fields, not a list the grid chose.
    bool DefaultFields() const { return FDefaultFields; }
    void SetDefaultFields(bool value) { FDefaultFields = value; }

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;
    void FocusControl(TField** field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    TCustomDBGrid* FGrid;
    std::vector<QPointer<TField>> FFields;
    bool FDefaultFields = true;
};

class TCustomDBGrid : public TCustomGrid {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomDBGrid(TComponent* AOwner);
    ~TCustomDBGrid() override;

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* value);
    TGridDataLink* DataLink() { return &FDataLink; }

    /// The dataset's fields in column order.
    int FieldCount() const { return FDataLink.FieldCount(); }
    TField* Fields(int index) const { return FDataLink.Fields(index); }
    /// The field of a grid column, or null for the indicator and empty columns.
    TField* FieldAt(int col) const;
    /// The current data column (grid column minus the indicator) and its field.
    int SelectedIndex() const { return Col() - FIndicatorOffset; }
    void SetSelectedIndex(int value);
    TField* SelectedField() const { return FieldAt(Col()); }
    void SetSelectedField(TField* value);
    /// 1 when the indicator column is shown, else 0; the title row likewise.
    int IndicatorOffset() const { return FIndicatorOffset; }
    int TitleOffset() const { return FTitleOffset; }

    TDBGridOptions Options() const { return FOptions; }
    void SetOptions(TDBGridOptions value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    TFont* TitleFont() const { return FTitleFont.get(); }
    void SetTitleFont(TFont* value) { FTitleFont->Assign(value); }
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value);

    /// Column widths changed by the user are written back into the fields'
    /// DisplayWidth (on by default; a drop-down grid turns it off).
    bool UpdateFieldWidths() const { return FUpdateFields; }
    void SetUpdateFieldWidths(bool value) { FUpdateFields = value; }
    /// A mouse press or scroll-bar action takes the input focus (on by default).
    bool TakesFocusOnClick() const { return FTakesFocusOnClick; }
    void SetTakesFocusOnClick(bool value) { FTakesFocusOnClick = value; }

    /// Rebuilds columns, widths and rows from the dataset's fields.
    virtual void LayoutChanged();
    /// Writes the in-place editor's text into the current field.
    void UpdateData();

    String GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const String& value) override;
    /// Titles from the fields' display labels, cells from their display text
    /// for the record of the row; grid hosting may speak for a column.
    String CellDisplayText(int col, int row) const override;
    void WndProc(TMessage& message) override;

    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;
    TDrawDataCellEvent OnDrawDataCell;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    /// Fills the field map; by default the dataset's visible fields in order.
    virtual void DefineFieldMap();
    /// Column widths and tab stops from the fields.
    virtual void SetColumnAttributes();
    /// Whether a data cell is drawn selected.
    virtual bool HighlightCell(int dataCol, int dataRow, const String& value, TGridDrawState state);
    /// The part of a data cell's text drawn in bold (a search's match); none
    /// by default.
    virtual TTextSpan CellEmphasis(TField* field, const String& text);
    /// The data link's window moved by `distance` records (positive: the
    /// records moved up).
    virtual void Scroll(int distance);
    using TCustomGrid::Scroll;
    void Scroll(int bar, int code, int position) override;
    void GetVertScrollInfo(TScrollBarInfo& info) const override;

    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    virtual void DrawDataCell(const TRect& rect, TField* field, TGridDrawState state);
    void MoveColRow(int col, int row, bool moveAnchor, bool show) override;
    void ColWidthsChanged() override;
    bool CanEditShow() override;
    bool CanEditModify() override;
    // A text field's size, as the data-aware edit limits its text.
    int GetEditLimit() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(QChar& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Notification(TComponent* component, TOperation operation) override;
    virtual void ColEnter();
    virtual void ColExit();

    // Data link notifications.
    virtual void LinkActive(bool value);
    virtual void DataChanged();
    virtual void EditingChanged();
    virtual void RecordChanged(TField* field);

    /// Moves the current column, clamped to the data columns.
    void MoveCol(int col);
    TDataSet* DataSet() const { return FDataLink.DataSet(); }
    bool AcquireFocus();

    bool FUpdateFields = true;

private:
    friend class TGridDataLink;
    void UpdateRowCount();
    void UpdateActive();
    void UpdateRowHeights();
    int DataRowsThatFit() const;
    int CharWidth() const;
    bool CanInsertOrDelete() const;
    void DeleteCurrent();
    void CancelRecordEdit();
    void DrawIndicator(const TRect& rect, int dataRow);
    void TitleFontChanged(TObject*);

    TGridDataLink FDataLink;
    TDBGridOptions FOptions;
    std::unique_ptr<TFont> FTitleFont;
    bool FTitleFontSet = false;
    bool FSyncingTitleFont = false;
    bool FReadOnly = false;
    bool FDefaultDrawing = true;
    int FIndicatorOffset = 1;
    int FTitleOffset = 1;
    int FLayoutLock = 0;
    int FInternalMove = 0;
    String FEditText;
    bool FEditModified = false;
};

class TDBGrid : public TCustomDBGrid {
    Q_OBJECT
    /// Data source of the dataset whose records the grid shows.
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    /// Titles, indicator, lines, editing and selection behaviour, as a set of dgXxx flags.
    Q_PROPERTY(TDBGridOptions Options READ Options WRITE SetOptions)
    Q_CLASSINFO("default:Options", "[dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, "
                                   "dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]")
    /// Keeps the user from editing values in the grid.
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_CLASSINFO("default:ReadOnly", "False")
    /// Font of the column titles.
    Q_PROPERTY(TFont* TitleFont READ TitleFont)
    /// Background colour of the fixed rows and columns.
    Q_PROPERTY(TColor FixedColor READ FixedColor WRITE SetFixedColor)
    Q_CLASSINFO("default:FixedColor", "clBtnFace")
    /// Background colour of the data cells.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clWindow")
    /// Takes the parent control's colour instead of Color.
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    /// Font of the data cells.
    Q_PROPERTY(TFont* Font READ Font)
    /// Takes the parent control's font instead of Font.
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    /// Draws the control with a sunken 3D look instead of a flat one.
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Ctl3D", "True")
    /// Grid paints cells itself before OnDrawColumnCell; cleared, the handler paints them.
    Q_PROPERTY(bool DefaultDrawing READ DefaultDrawing WRITE SetDefaultDrawing)
    Q_CLASSINFO("default:DefaultDrawing", "True")
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TDBGrid(TComponent* AOwner);
};

/// Asks the user to confirm a destructive action ("Delete record?"); true to
/// go on. Programs and tests may install their own question.
using TConfirmHandler = std::function<bool(const String& message)>;
void SetConfirmHandler(TConfirmHandler handler);
bool ConfirmAction(const String& message);
