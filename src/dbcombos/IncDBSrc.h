#pragma once
/// @file
/// The search combo: an incremental-search combo that navigates a dataset by
/// typing. Its items are the records of the searched dataset
/// (LookupSource.DataSet) and its text is the current record's display field.
///
/// It searches and drops down on a private clone of the searched dataset (a
/// second open cursor on the same table or query, with the same filter, range
/// and index), so that typing never moves the searched dataset nor disturbs
/// the controls bound to it. Choosing a record (Enter, a click in the
/// drop-down, an arrow key in the open drop-down, or leaving the combo on a
/// found record) moves the searched dataset there and every control bound to
/// it follows; when the searched dataset moves by other means the clone
/// follows it.

#include "DBTables.h"
#include "IncMisc.h"
#include "IncSearchStrategy.h"

/// The search combo's behaviour, published by TDBIncSearchCombo.
class TCustomDBIncSearchCombo : public TCustomIncCombo,
                                public TGridDropDownHost,
                                public TIncSearchStrategy {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomDBIncSearchCombo(TComponent* AOwner);
    ~TCustomDBIncSearchCombo() override;

    /// ---- Properties (published by TDBIncSearchCombo).
    /// LookupIndex, ExtendedSearch, SequentialSearch and the events
    /// OnCustomSearch, OnCustomSearchRec and OnValidateSearch are those of the
    /// search strategy (TIncSearchStrategy).
    TDataSource* LookupSource() const { return FLookupLink->DataSource(); }
    void SetLookupSource(TDataSource* value);
    const String& LookupDisplay() const { return FLookupDisplay; }
    void SetLookupDisplay(const String& value);
    /// Refused (and emptied) for a query searched dataset.
    void SetLookupIndex(const String& value);
    bool AutoInsert() const { return FAutoInsert; }
    void SetAutoInsert(bool value) { FAutoInsert = value; }
    bool AutoSuppressCancel() const { return FAutoSuppressCancel; }
    void SetAutoSuppressCancel(bool value) { FAutoSuppressCancel = value; }
    TDBDropDownOptions* DropDownOptions() const { return FDropDownOptions.get(); }

    /// Handles text that matches no record (it may add one); without a handler
    /// such text is refused.
    TNewRecordEvent OnNewRecord;

    // ---- State.
    TIncSearchFieldDataLink* DataLink() const { return FDataLink.get(); }
    TLookupSourceDataLink* LookupLink() const { return FLookupLink.get(); }
    TDropDownGrid* DropDownGrid() const { return FDropDownGrid; }
    // The searched dataset.
    TDataSet* SearchedDataSet() const;
    TDataSource* CloneSource() const { return FCloneSource; }
    TDataSet* CloneDataSet() const { return FCloneSource ? FCloneSource->DataSet() : nullptr; }
    /// The clone's field named first in LookupDisplay, while the clone is open.
    TField* DisplayField() const;
    const String& SyncedText() const { return FSyncedText; }
    bool InsertStarted() const { return FInsertStarted; }
    bool EditStarted() const { return FEditStarted; }
    bool CloneSyncAllowed() const { return FCloneSyncAllowed; }

    // ---- The operations after those of every combo.
    virtual void ActiveChange(TObject* sender);
    virtual void DataChange(TObject* sender);
    virtual void UpdateData(TObject* sender);
    virtual void ShowCurrentRecord(TObject* sender);
    void LookupActiveChanged(bool active) override;
    virtual void CreateClone();
    virtual void CopyIndex(TDataSet* source);
    virtual void FreeClone();
    virtual void ApplyCloneRecord();
    virtual void SyncCloneRecord();
    virtual void LookupFieldsChanged();
    virtual void CheckLookupFields();

    // ---- Overrides of the combo base.
    void FindItem(bool force) override;
    /// Contains and word-start searches list the matching records of the
    /// clone of a table through its text filter.
    bool CanFilter() override;
    bool HasSelectedMatch() override;
    void ChooseMatch() override;
    void EndFiltering() override;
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

    void WndProc(TMessage& message) override;

    // ---- The grid drop-down's view of the combo.
    TCustomIncCombo* HostCombo() override { return this; }
    String HostLookupDisplay() const override { return FLookupDisplay; }
    String HostRowValue() override;
    bool HostMayHighlight() override { return Found() || Filtering(); }
    TTextSpan HostMatchSpan(TField* field, const String& text) override;
    bool HostTrackedRowHighlighted(TDropDownGrid* grid, int dataRow) override;
    String HostTrackingValue() override;
    void HostEndTracking(TDropDownGrid* grid) override;
    void HostTakeRecord(TDropDownGrid* grid) override;
    bool HostLayoutAlways() const override { return true; }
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
    /// Cancels the searched dataset's insert or edit; an insert or edit the
    /// combo started itself is cancelled without its BeforeCancel handler
    /// when AutoSuppressCancel is on.
    void CancelPendingEdit();
    /// Cancels an insert or edit of the searched dataset that other controls
    /// made (the combo started neither).
    void CancelForeignEdit();
    /// Cancels the insert or edit the combo started itself, if any.
    void CancelOwnEdit();
    /// Moves `target` onto the record `source` is on; both run the same
    /// query. A row number that no longer names the same record (one result
    /// was re-read since) is followed by a search for the record itself.
    /// False when `target` has no such record.
    static bool GotoSameRecord(TDataSet* target, TDataSet* source);
    /// Whether the clone and the searched dataset are on the same record.
    bool CloneOnSearchedRecord() const;
    /// The clone's candidate becomes the searched dataset's current record
    /// when the text names it (Enter, focus exit).
    void ChooseCandidate();
    /// Shows the clone's current record in the edit.
    void ShowCloneRecord();
    void ExitMessage(TMessage& message);
    void CopyRange(TTable* searched, TTable* clone);

    std::unique_ptr<TIncSearchFieldDataLink> FDataLink;
    std::unique_ptr<TLookupSourceDataLink> FLookupLink;
    std::unique_ptr<TDBDropDownOptions> FDropDownOptions;
    TDropDownGrid* FDropDownGrid = nullptr;
    TDataSource* FCloneSource = nullptr;
    String FLookupDisplay;
    String FSyncedText;
    bool FAutoInsert = false;
    bool FAutoSuppressCancel = true;
    bool FInsertStarted = false;
    bool FEditStarted = false;
    bool FCloneSyncAllowed = true;
    bool FDestroying = false;
    bool FInNotifyChange = false;
    bool FInFieldsChanged = false;
    bool FInUpdateData = false;
    /// The clone's record when the drop-down's scroll bar began to track.
    TBookmark FTrackedRecord;
};

/// The search combo: typing finds a record of its dataset by the search
/// field and moves the dataset to it.
class TDBIncSearchCombo : public TCustomDBIncSearchCombo {
    Q_OBJECT
    /// When the drop-down opens by itself: never, when the combo gets the focus, or when a
    /// keystroke has changed the search text. Default: adNever.
    Q_PROPERTY(IncBase::TAutoDropDown AutoDropDown READ AutoDropDown WRITE SetAutoDropDown)
    Q_CLASSINFO("default:AutoDropDown", "adNever")
    /// In the csIncSearchEdit style, text that matches no record inserts a new record instead of
    /// editing the current one. Default: false.
    Q_PROPERTY(bool AutoInsert READ AutoInsert WRITE SetAutoInsert)
    Q_CLASSINFO("default:AutoInsert", "False")
    /// Selects the whole text when the combo gets the focus. Default: true.
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_CLASSINFO("default:AutoSelect", "True")
    /// Adjusts the height to the font whenever the font changes. Default: true.
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_CLASSINFO("default:AutoSize", "True")
    /// When the combo cancels an insert or edit it started itself, the dataset's BeforeCancel event
    /// is not fired. Default: true.
    Q_PROPERTY(bool AutoSuppressCancel READ AutoSuppressCancel WRITE SetAutoSuppressCancel)
    Q_CLASSINFO("default:AutoSuppressCancel", "True")
    /// bsSingle draws the border around the edit field; bsNone leaves it bare. Default: bsSingle.
    Q_PROPERTY(Controls::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_CLASSINFO("default:BorderStyle", "bsSingle")
    /// Mouse cursor shown while the pointer is over the drop-down button. Default: crDefault.
    Q_PROPERTY(TCursor ButtonCursor READ ButtonCursor WRITE SetButtonCursor)
    Q_CLASSINFO("default:ButtonCursor", "crDefault")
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
    /// Placement, size and look of the drop-down grid, with its lines and title row.
    Q_PROPERTY(TDBDropDownOptions* DropDownOptions READ DropDownOptions)
    /// Whether the combo takes the focus and input; a disabled combo is drawn greyed. Default:
    /// true.
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_CLASSINFO("default:Enabled", "True")
    /// Searches numeric display fields by their leading digits. Default: false.
    Q_PROPERTY(bool ExtendedSearch READ ExtendedSearch WRITE SetExtendedSearch)
    Q_CLASSINFO("default:ExtendedSearch", "False")
    /// Font of the text; the drop-down uses it too while DropDownOptions.ParentFont is set.
    Q_PROPERTY(TFont* Font READ Font)
    /// Fields shown, separated by ";": the first is shown in the edit field and searched; all of
    /// them are the drop-down's columns.
    Q_PROPERTY(QString LookupDisplay READ LookupDisplay WRITE SetLookupDisplay)
    /// Index used to search typed text; emptied when the searched dataset is a query.
    Q_PROPERTY(QString LookupIndex READ LookupIndex WRITE SetLookupIndex)
    /// Data source of the searched dataset; choosing a record moves its cursor there, and its other
    /// controls follow.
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
    /// Searches typed text by scanning the dataset record by record instead of through an index.
    /// Default: false.
    Q_PROPERTY(bool SequentialSearch READ SequentialSearch WRITE SetSequentialSearch)
    Q_CLASSINFO("default:SequentialSearch", "False")
    /// When the drop-down button is drawn at the right end: never, always, or only while the combo
    /// has the focus. Default: scAlways.
    Q_PROPERTY(
        IncBase::TShowComboButton ShowComboButton READ ShowComboButton WRITE SetShowComboButton)
    Q_CLASSINFO("default:ShowComboButton", "scAlways")
    /// csIncSearch keeps the text on a record and drops keystrokes that lead to none;
    /// csIncSearchEdit edits the display field with text that matches no record. Default:
    /// csIncSearch.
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
    Q_INVOKABLE explicit TDBIncSearchCombo(TComponent* AOwner);
};

void RegisterDBSearchComboClasses();
