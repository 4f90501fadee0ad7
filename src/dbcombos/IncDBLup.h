#pragma once
/// @file
/// The lookup combo: an incremental-search combo whose items are the records
/// of a lookup dataset. Typing finds the first lookup record whose display
/// field starts with the text and shows it selected in a grid drop-down; when
/// the combo is bound to a data field, the chosen record's link value is
/// written into that field, and a value written from elsewhere is shown by
/// its lookup record's display text.

#include "DBTables.h"
#include "IncGrids.h"
#include "IncMisc.h"
#include "IncSearchStrategy.h"

class TCustomDBIncLookupCombo;

using TFilteredSearchEvent = TEvent<TCustomDBIncLookupCombo*, bool&>;

/// The lookup combo's behaviour, published by TDBIncLookupCombo.
class TCustomDBIncLookupCombo : public TCustomIncCombo,
                                public TGridDropDownHost,
                                public TIncSearchStrategy {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomDBIncLookupCombo(TComponent* AOwner);
    ~TCustomDBIncLookupCombo() override;

    /// ---- Properties (published by TDBIncLookupCombo).
    /// LookupIndex, ExtendedSearch, SequentialSearch and the events
    /// OnCustomSearch, OnCustomSearchRec and OnValidateSearch are those of the
    /// search strategy (TIncSearchStrategy).
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* value);
    const String& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const String& value);
    TDataSource* LookupSource() const { return FLookupLink->DataSource(); }
    void SetLookupSource(TDataSource* value);
    const String& LinkField() const { return FLinkField; }
    void SetLinkField(const String& value);
    const String& LookupDisplay() const { return FLookupDisplay; }
    void SetLookupDisplay(const String& value);
    const String& LinkIndex() const { return FLinkIndex; }
    void SetLinkIndex(const String& value);
    /// Refused (and emptied) for a query lookup dataset.
    void SetLookupIndex(const String& value);
    bool AutoSync() const { return FAutoSync; }
    void SetAutoSync(bool value) { FAutoSync = value; }
    bool FilteredSearch() const { return FFilteredSearch; }
    void SetFilteredSearch(bool value);
    bool SequentialLocate() const { return FSequentialLocate; }
    void SetSequentialLocate(bool value) { FSequentialLocate = value; }
    TDBDropDownOptions* DropDownOptions() const { return FDropDownOptions.get(); }
    TIncGridParent* GridParent() const { return FGridParent.get(); }

    /// Locates the lookup record of a data value itself, instead of the
    /// built-in locate.
    TSearchNotifyEvent OnCustomLocate;
    /// Assign through SetOnFilteredSearch so the record filter follows.
    TFilteredSearchEvent OnFilteredSearch;
    /// Handles text that matches no lookup record (it may add one); without a
    /// handler such text is refused.
    TNewRecordEvent OnNewRecord;
    /// Accepts or refuses the lookup record found for a data value.
    TValidateEvent OnValidateLocate;
    template <class F> void SetOnFilteredSearch(F&& handler) {
        OnFilteredSearch = std::forward<F>(handler);
        UpdateFilter();
    }

    // ---- State.
    TIncSearchFieldDataLink* DataLink() const { return FDataLink.get(); }
    TLookupSourceDataLink* LookupLink() const { return FLookupLink.get(); }
    TDropDownGrid* DropDownGrid() const { return FDropDownGrid; }
    TField* Field() const { return FDataLink->Field(); }
    TDataSet* LookupDataSet() const;
    /// The lookup field named first in LookupDisplay, when the dataset is open.
    TField* DisplayField() const;
    /// The lookup field named by LinkField (else the display field).
    TField* LinkFieldObject() const;
    bool MatchValid() const { return FMatchValid; }
    bool LinkEditsOnChange() const { return FLinkEditsOnChange; }
    DBEngine::TFilterHandle FilterHandle() const { return FFilterHandle; }
    /// While OnFilteredSearch runs: the value of a field of the candidate
    /// record (which is not the dataset's current record).
    QVariant FilterFieldValue(const String& fieldName) const;
    const String& SavedIndexFieldNames() const { return FSavedIndexFieldNames; }
    const String& SavedIndexName() const { return FSavedIndexName; }

    // ---- The operations after those of every combo.
    virtual void ActiveChange(TObject* sender);
    virtual void DataChange(TObject* sender);
    virtual void UpdateData(TObject* sender);
    virtual void ShowCurrentLookup(TObject* sender);
    void LookupActiveChanged(bool active) override;
    virtual void LookupFieldsChanged();
    virtual void CheckLookupFields();
    virtual void DoCustomLocate(TDataSet* dataSet, const String& value);
    virtual void UpdateFilter();
    virtual DBEngine::TCursor* GetCursorHandle(TDataSet* dataSet);

    // Searching and locating.
    void FindItem(bool force) override;
    /// Contains and word-start searches list the matching records of a table
    /// through its text filter.
    bool CanFilter() override;
    bool HasSelectedMatch() override;
    void ChooseMatch() override;
    void EndFiltering() override;
    bool LocateLinkValue();
    void SaveIndex();
    void RestoreIndex();
    /// Shows the bound field's value by its lookup record.
    void ShowDataValue();

    // ---- Overrides of the combo base.
    void GetDisplayText(bool paintCopy, String& s) override;
    void NotifyChange() override;
    void SyncWithText(bool force) override;
    void NewItem() override;
    void CreateDropDown() override;
    void ShowDropDown(TDropDownState state) override;
    void HideDropDown() override;
    void Undo() override;
    TWinControl* GetDropDownControl() override;
    TDropDownOptions* GetDropDownOptions() override;
    bool HasDropDown() override;
    bool CanModify() override;

    void Loaded() override;
    void WndProc(TMessage& message) override;

    // ---- The grid drop-down's view of the combo.
    TCustomIncCombo* HostCombo() override { return this; }
    String HostLookupDisplay() const override { return FLookupDisplay; }
    String HostRowValue() override;
    bool HostMayHighlight() override { return (Found() || Filtering()) && FMatchValid; }
    TTextSpan HostMatchSpan(TField* field, const String& text) override;
    bool HostTrackedRowHighlighted(TDropDownGrid* grid, int dataRow) override;
    String HostTrackingValue() override;
    void HostEndTracking(TDropDownGrid* grid) override;
    void HostTakeRecord(TDropDownGrid* grid) override;
    void LookupDataSetChanged() override;
    void LookupLayoutChanged() override;

protected:
    void CreateWnd() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(QChar& key) override;
    void Notification(TComponent* component, TOperation operation) override;
    TCustomIncCombo* SearchingCombo() override { return this; }

private:
    bool Destroying() const;
    /// Whether the located record passes OnValidateLocate, moving on to the
    /// next record with the same link value while it does not.
    bool ValidateLocated(TDataSet* ds, TField* link, const String& value);
    void ExitMessage(TMessage& message);
    /// After NewItem: whether the text now leads to a lookup record.
    void FindNewItem();
    /// The record filter's verdict on a candidate record: 1 to accept.
    int FilterRecordCallback(void* clientData, const TRecordBuffer* buffer);

    std::unique_ptr<TIncSearchFieldDataLink> FDataLink;
    std::unique_ptr<TLookupSourceDataLink> FLookupLink;
    std::unique_ptr<TDBDropDownOptions> FDropDownOptions;
    std::unique_ptr<TIncGridParent> FGridParent;
    TDropDownGrid* FDropDownGrid = nullptr;
    String FLinkField;
    String FLookupDisplay;
    String FLinkIndex;
    bool FAutoSync = false;
    bool FFilteredSearch = false;
    bool FSequentialLocate = false;
    bool FMatchValid = true;
    bool FLinkEditsOnChange = true;
    DBEngine::TFilterHandle FFilterHandle = 0;
    const TRecordBuffer* FFilterRecordBuffer = nullptr;
    String FSavedIndexFieldNames;
    String FSavedIndexName;
    DBEngine::TCursor* FFilterCursor = nullptr; // the cursor that holds FFilterHandle
    bool FDestroying = false;
    bool FInNotifyChange = false;
    bool FInFieldsChanged = false;
    /// Owned for the combo's whole life; nothing reads them.
    std::vector<char> FScratch = std::vector<char>(256);
    TParam FValue;
};

/// The lookup combo: typing finds a record of LookupSource by LookupDisplay;
/// the record's LinkField value is written into DataField of DataSource.
class TDBIncLookupCombo : public TCustomDBIncLookupCombo {
    Q_OBJECT
    /// When the drop-down opens by itself: never, when the combo gets the focus, or when a
    /// keystroke has changed the search text. Default: adNever.
    Q_PROPERTY(IncBase::TAutoDropDown AutoDropDown READ AutoDropDown WRITE SetAutoDropDown)
    Q_CLASSINFO("default:AutoDropDown", "adNever")
    /// Selects the whole text when the combo gets the focus. Default: true.
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_CLASSINFO("default:AutoSelect", "True")
    /// Adjusts the height to the font whenever the font changes. Default: true.
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_CLASSINFO("default:AutoSize", "True")
    /// While the combo has the focus, follows the lookup dataset's cursor when it is moved by other
    /// means. Default: false.
    Q_PROPERTY(bool AutoSync READ AutoSync WRITE SetAutoSync)
    Q_CLASSINFO("default:AutoSync", "False")
    /// bsSingle draws the border around the edit field; bsNone leaves it bare. Default: bsSingle.
    Q_PROPERTY(Controls::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_CLASSINFO("default:BorderStyle", "bsSingle")
    /// Mouse cursor shown while the pointer is over the drop-down button. Default: crDefault.
    Q_PROPERTY(TCursor ButtonCursor READ ButtonCursor WRITE SetButtonCursor)
    Q_CLASSINFO("default:ButtonCursor", "crDefault")
    /// Lets the user empty the text in the csIncSearch style, which clears DataField. Default:
    /// false.
    Q_PROPERTY(bool CanBeBlank READ CanBeBlank WRITE SetCanBeBlank)
    Q_CLASSINFO("default:CanBeBlank", "False")
    /// Turns typed text to upper or lower case (ecUpperCase, ecLowerCase), or keeps it as typed
    /// (ecNormal). Default: ecNormal.
    Q_PROPERTY(StdCtrls::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
    Q_CLASSINFO("default:CharCase", "ecNormal")
    /// Background colour of the edit field. Default: clWindow.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clWindow")
    /// Draws the edit field with a sunken 3D border instead of a flat one. Default: true.
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Ctl3D", "True")
    /// Field of DataSource's dataset that receives the LinkField value of the chosen lookup record.
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    /// Data source of the dataset that holds DataField.
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    /// Placement, size and look of the drop-down grid, with its lines and title row.
    Q_PROPERTY(TDBDropDownOptions* DropDownOptions READ DropDownOptions)
    /// Whether the combo takes the focus and input; a disabled combo is drawn greyed. Default:
    /// true.
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_CLASSINFO("default:Enabled", "True")
    /// Searches numeric display fields by their leading digits. Default: false.
    Q_PROPERTY(bool ExtendedSearch READ ExtendedSearch WRITE SetExtendedSearch)
    Q_CLASSINFO("default:ExtendedSearch", "False")
    /// Hides the lookup records that the OnFilteredSearch handler rejects. Default: false.
    Q_PROPERTY(bool FilteredSearch READ FilteredSearch WRITE SetFilteredSearch)
    Q_CLASSINFO("default:FilteredSearch", "False")
    /// Font of the text; the drop-down uses it too while DropDownOptions.ParentFont is set.
    Q_PROPERTY(TFont* Font READ Font)
    /// Floats the combo over a data grid's column (GridParent.Grid, GridParent.Field) as the
    /// in-place editor of its current cell.
    Q_PROPERTY(TIncGridParent* GridParent READ GridParent)
    /// Field of the lookup dataset whose value is stored in DataField.
    Q_PROPERTY(QString LinkField READ LinkField WRITE SetLinkField)
    /// Index of the lookup table used to locate the record of a data value; emptied when the lookup
    /// dataset is a query.
    Q_PROPERTY(QString LinkIndex READ LinkIndex WRITE SetLinkIndex)
    /// Lookup fields shown, separated by ";": the first is shown in the edit field and searched;
    /// all of them are the drop-down's columns.
    Q_PROPERTY(QString LookupDisplay READ LookupDisplay WRITE SetLookupDisplay)
    /// Index of the lookup table used to search typed text; emptied when the lookup dataset is a
    /// query.
    Q_PROPERTY(QString LookupIndex READ LookupIndex WRITE SetLookupIndex)
    /// Data source of the lookup dataset whose records the user chooses from.
    Q_PROPERTY(TDataSource* LookupSource READ LookupSource WRITE SetLookupSource)
    /// Most characters the user may type; 0 sets no limit. Default: 0.
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_CLASSINFO("default:MaxLength", "0")
    /// Takes the parent control's colour instead of Color. Default: false.
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    /// Takes the parent control's 3D setting instead of Ctl3D. Default: true.
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
    /// Takes the parent control's font instead of Font. Default: true.
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    /// Keeps the user from changing the value. Default: false.
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_CLASSINFO("default:ReadOnly", "False")
    /// Locates the record of a data value by scanning the lookup dataset instead of through an
    /// index. Default: false.
    Q_PROPERTY(bool SequentialLocate READ SequentialLocate WRITE SetSequentialLocate)
    Q_CLASSINFO("default:SequentialLocate", "False")
    /// Searches typed text by scanning the dataset record by record instead of through an index.
    /// Default: false.
    Q_PROPERTY(bool SequentialSearch READ SequentialSearch WRITE SetSequentialSearch)
    Q_CLASSINFO("default:SequentialSearch", "False")
    /// When the drop-down button is drawn at the right end: never, always, or only while the combo
    /// has the focus. Default: scAlways.
    Q_PROPERTY(
        IncBase::TShowComboButton ShowComboButton READ ShowComboButton WRITE SetShowComboButton)
    Q_CLASSINFO("default:ShowComboButton", "scAlways")
    /// csIncSearch keeps the text on a lookup record and drops keystrokes that lead to none;
    /// csIncSearchEdit takes such keystrokes as free text. Default: csIncSearch.
    Q_PROPERTY(IncBase::TComboStyle Style READ Style WRITE SetStyle)
    Q_CLASSINFO("default:Style", "csIncSearch")
    /// Where typed text must occur in the display field: at its start, completed in the edit
    /// (mmPrefix); or anywhere (mmContains) or at the start of any word (mmWordStart), when the
    /// drop-down lists only the matching records of a table, the match in bold, and the arrows and
    /// Enter or a click choose. A table's text index on the field serves these searches. Default:
    /// mmPrefix.
    Q_PROPERTY(IncBase::TMatchMode MatchMode READ MatchMode WRITE SetMatchMode)
    Q_CLASSINFO("default:MatchMode", "mmPrefix")
    /// In mmContains and mmWordStart, matches ignore case and accents altogether ("cafe" finds
    /// "Café", "strasse" finds "Straße"); otherwise only ASCII letters ignore case. Default: false.
    Q_PROPERTY(bool IgnoreAccents READ IgnoreAccents WRITE SetIgnoreAccents)
    Q_CLASSINFO("default:IgnoreAccents", "False")
    /// Whether the combo is shown. Default: true.
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_CLASSINFO("default:Visible", "True")
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TDBIncLookupCombo(TComponent* AOwner);
};

void RegisterDBLookupComboClasses();
