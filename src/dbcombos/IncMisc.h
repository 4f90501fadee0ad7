#pragma once
/// @file
/// What the database combos share: the drop-down options of a grid
/// drop-down, the grid drop-down itself, the data links from a combo to the
/// dataset it looks up and to its bound field, and two dataset helpers.
///
/// The lookup combo and the search combo drop down the same grid; what
/// differs between them (which row is highlighted while the scroll bar
/// tracks, what a chosen row does to the combo) is asked of the combo
/// through TGridDropDownHost.

#include "DBGrids.h"
#include "IncBase.h"

class TDropDownGrid;

/// A combo whose drop-down is a TDropDownGrid and whose lookup dataset is
/// followed by a TLookupSourceDataLink.
class TGridDropDownHost {
public:
    virtual ~TGridDropDownHost() = default;
    virtual TCustomIncCombo* HostCombo() = 0;
    /// The fields shown, separated by ";"; the first is the display field.
    virtual String HostLookupDisplay() const = 0;
    /// The text of the field that identifies a row of the grid's dataset
    /// (the lookup combo's link field) in the record the grid is reading.
    virtual String HostRowValue() = 0;
    /// Any row may be highlighted (the last search found an acceptable record).
    virtual bool HostMayHighlight() = 0;
    /// Whether a data row is highlighted while the scroll bar tracks; the
    /// grid's data link is on that row during the call.
    virtual bool HostTrackedRowHighlighted(TDropDownGrid* grid, int dataRow) = 0;
    /// The value remembered when scroll tracking begins.
    virtual String HostTrackingValue() = 0;
    /// Scroll tracking ends (the grid's ScrollTracking is still true).
    virtual void HostEndTracking(TDropDownGrid* grid) = 0;
    /// The grid's current record was chosen with the mouse.
    virtual void HostTakeRecord(TDropDownGrid* grid) = 0;
    /// Re-lay out even without an open dataset.
    virtual bool HostLayoutAlways() const { return false; }
    /// The part of a cell's text drawn in bold: the match of a contains or
    /// word-start search in the display field.
    virtual TTextSpan HostMatchSpan(TField* field, const String& text) {
        (void)field;
        (void)text;
        return {};
    }

    /// Notifications of the lookup data link.
    virtual void LookupActiveChanged(bool active) = 0;
    virtual void LookupDataSetChanged() = 0;
    virtual void LookupLayoutChanged() = 0;
};

// ---- TDBDropDownOptions -----------------------------------------------------------

/// The options of a grid drop-down: those of every drop-down plus column and
/// row lines and a title row with its colour and font.
class TDBDropDownOptions : public TDropDownOptions {
    Q_OBJECT
    /// Draws vertical lines between the drop-down grid's columns. Default: false.
    Q_PROPERTY(bool ColLines READ ColLines WRITE SetColLines)
    Q_CLASSINFO("default:ColLines", "False")
    /// Draws horizontal lines between the drop-down grid's rows. Default: false.
    Q_PROPERTY(bool RowLines READ RowLines WRITE SetRowLines)
    Q_CLASSINFO("default:RowLines", "False")
    /// Shows a title row with each column's field label. Default: false.
    Q_PROPERTY(bool Titles READ Titles WRITE SetTitles)
    Q_CLASSINFO("default:Titles", "False")
    /// Background colour of the title row. Default: clBtnFace.
    Q_PROPERTY(TColor TitleColor READ TitleColor WRITE SetTitleColor)
    Q_CLASSINFO("default:TitleColor", "clBtnFace")
    /// Font of the title row; changing it clears ParentFont.
    Q_PROPERTY(TFont* TitleFont READ TitleFont)
public:
    explicit TDBDropDownOptions(TCustomIncCombo* combo);
    ~TDBDropDownOptions() override;

    bool ColLines() const { return FColLines; }
    void SetColLines(bool value);
    bool RowLines() const { return FRowLines; }
    void SetRowLines(bool value);
    bool Titles() const { return FTitles; }
    void SetTitles(bool value);
    TColor TitleColor() const { return FTitleColor; }
    void SetTitleColor(TColor value);
    TFont* TitleFont() const { return FTitleFont.get(); }
    void SetTitleFont(TFont* value);

    void SetParentFont(bool value) override;
    void ApplyToDropDown() override;
    void Assign(TPersistent* source) override;

private:
    TCustomDBGrid* Grid() const;
    void SetGridOption(TDBGridOption option, bool on);

    bool FColLines = false;
    bool FRowLines = false;
    bool FTitles = false;
    TColor FTitleColor = clBtnFace;
    std::unique_ptr<TFont> FTitleFont;
};

// ---- TDropDownGrid ----------------------------------------------------------------

/// The grid drop-down: one row per record, one column per display field. It
/// floats on the desktop and never takes the focus from its combo.
class TDropDownGrid : public TCustomDBGrid {
    Q_OBJECT
public:
    TDropDownGrid(TComponent* AOwner, TGridDropDownHost* host);

    TGridDropDownHost* Host() const { return FHost; }
    TCustomIncCombo* Combo() const { return FHost ? FHost->HostCombo() : nullptr; }
    /// Cuts the grid off its combo and dataset before it is freed.
    void Detach();
    bool ScrollTracking() const { return FScrollTracking; }
    const String& TrackedValue() const { return FTrackedValue; }
    int HighlightRow() const { return FHighlightRow; }
    /// 1 with a title row, else 0.
    int TitleRows() const;
    /// Rows the drop-down shows: its combo's MaxRows (1 for 0), at most the
    /// records its data link holds.
    int RowsToShow();
    /// Lays the grid out to be shown: as tall as the screen at first, so that
    /// its data link holds every record that can be shown, with the combo's
    /// drop-down options applied; then as tall as the rows it shows and its
    /// title row. Returns the number of rows shown.
    int FitToRows();

    void BeginScrollTracking();
    void EndScrollTracking();
    void LayoutChanged() override;
    void WndProc(TMessage& message) override;
    /// The key-down handling of the grid, for the keys the combo forwards.
    void GridKeyDown(WORD& key, TShiftState shift) { KeyDown(key, shift); }

protected:
    void CreateParams(TCreateParams& params) override;
    void DefineFieldMap() override;
    void SetColumnAttributes() override;
    TTextSpan CellEmphasis(TField* field, const String& text) override;
    bool HighlightCell(int dataCol, int dataRow, const String& value,
                       TGridDrawState state) override;
    void Scroll(int distance) override;
    using TCustomDBGrid::Scroll;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void TakeRow(int row);

    TGridDropDownHost* FHost;
    bool FScrollTracking = false;
    String FTrackedValue;
    int FHighlightRow = -1;
    bool FCaptured = false;
};

// ---- Data links -------------------------------------------------------------------

/// The link from a combo to the dataset it looks up.
class TLookupSourceDataLink : public TDataLink {
    Q_OBJECT
public:
    explicit TLookupSourceDataLink(TGridDropDownHost* host) : FHost(host) {}

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void LayoutChanged() override;

private:
    TGridDropDownHost* FHost;
};

/// The link to a combo's bound field: inside a panel of a data-control grid,
/// a dataset back in browse state gives the focus to the panel.
class TIncSearchFieldDataLink : public TFieldDataLink {
    Q_OBJECT
public:
    TIncSearchFieldDataLink() = default;

protected:
    void DataSetChanged() override;
};

// ---- Dataset helpers --------------------------------------------------------------

/// A sequential Locate: from the first record (fromFirst) or the current one,
/// the first record whose field `fieldName` equals `value` — its first
/// length(value) characters with loPartialKey, without regard to case with
/// loCaseInsensitive. True when one was found; the dataset is on it.
bool ScanLocate(TDataSet* dataSet, const String& fieldName, const String& value,
                TLocateOptions options, bool fromFirst);

/// Whether two texts are equal by the locale's comparison, with or without
/// regard to case, as Locate and ScanLocate compare them.
bool SameLocateText(const String& a, QStringView b, bool caseInsensitive);

/// Whether `fieldName` may key a search in the dataset's current index: it is
/// the index's first field, or, for a detail table, any of its fields.
bool FieldLeadsIndex(TDataSet* dataSet, const String& fieldName);

/// The names of a ";"-separated list, each running up to the next ";".
QStringList SplitFieldNames(const String& names);
