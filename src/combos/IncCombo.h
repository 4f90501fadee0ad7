#pragma once
/// @file
/// The incremental combo over a list of strings: the text completes to the
/// first item that best matches what was typed, and the drop-down is a list
/// box of the items. Each item may carry a value of its own (Values).

#include "IncBase.h"
#include "ListBox.h"

#include <vector>

class TCustomIncListBoxCombo;

using TNewItemEvent = TEvent<TCustomIncListBoxCombo*>;

/// The drop-down options of a list combo: those of every combo plus sorting.
class TListBoxOptions : public TDropDownOptions {
    Q_OBJECT
    /// Keeps Items sorted, with their Values moved along when UseValues is set. Default: false.
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_CLASSINFO("default:Sorted", "False")
public:
    explicit TListBoxOptions(TCustomIncListBoxCombo* combo);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    void Assign(TPersistent* source) override;

private:
    TCustomIncListBoxCombo* FListCombo;
    bool FSorted = false;
};

/// The list combo's drop-down: a list box floating on the desktop that never
/// takes the keyboard focus and draws its selection as focused.
class TDropDownList : public TCustomListBox {
    Q_OBJECT
public:
    TDropDownList(TComponent* AOwner, TCustomIncListBoxCombo* combo);
    TCustomIncListBoxCombo* Combo() const { return FCombo; }
    void WndProc(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    void ChooseSelected();
    TCustomIncListBoxCombo* FCombo;
};

/// The items that match a contains or word-start search, with where each
/// matches; the item texts are kept folded between searches.
class TMatchFinder {
public:
    /// Finds the items of `items` that `pattern` matches under `how`.
    void Find(const QStringList& items, unsigned revision, const String& pattern, TTextMatch how,
              bool ignoreAccents);
    const std::vector<int>& Items() const { return FMatches; }
    const std::vector<TTextSpan>& Spans() const { return FSpans; }

private:
    std::vector<TFoldedText> FFolded;
    unsigned FRevision = 0;
    bool FIgnoreAccents = false;
    bool FBuilt = false;
    std::vector<int> FMatches;
    std::vector<TTextSpan> FSpans;
};

/// Finds the first item with the longest common prefix of a search text in
/// O(log n) per search: the items are kept sorted by their folded text (ASCII
/// letters in upper case), the best prefix length is found next to the search
/// text's place in that order, and the first item of the run of items sharing
/// that prefix comes from a range-minimum table over the item positions.
/// Among items equal to the search text ignoring case, the one equal in
/// letter case too wins, the current one first.
class TPrefixIndex {
public:
    /// Rebuilds for `items` when they changed since the last call.
    void Update(const QStringList& items, unsigned revision);
    /// The best item for `search` and the length of its common prefix;
    /// `current` is the item selected now, or -1.
    int Best(const String& search, int& length, int current = -1) const;

private:
    int MinPosition(int from, int to) const; // over order[from, to)
    QStringList FItems;
    QStringList FFolded;
    std::vector<int> FOrder;
    std::vector<std::vector<int>> FMinTable;
    unsigned FRevision = 0;
    bool FBuilt = false;
};

/// An incremental combo whose drop-down is a list box of string items; the
/// base of TIncCombo and TDBIncCombo.
class TCustomIncListBoxCombo : public TCustomIncCombo {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomIncListBoxCombo(TComponent* AOwner);
    ~TCustomIncListBoxCombo() override;

    /// The list box's items; writing assigns them.
    TStrings* Items() const;
    void SetItems(TStrings* value);
    TStrings* Values() const { return FValues.get(); }
    void SetValues(TStrings* value);
    bool UseValues() const { return FUseValues; }
    void SetUseValues(bool value);
    TListBoxOptions* DropDownOptions() const { return FDropDownOptions.get(); }
    int ItemIndex() const;
    void SetItemIndex(int index);
    const String& Value() const { return FValue; }
    void SetValue(const String& value);
    bool UserChange() const { return FUserChange; }
    void SetUserChange(bool value) { FUserChange = value; }
    int BestIndex() const { return FBestIndex; }
    const String& EntryValue() const { return FEntryValue; }
    TDropDownList* DropDownList() const { return FDropDownList; }
    /// The drop-down of a contains or word-start search: the matching items.
    TDropDownList* MatchList() const { return FMatchList; }
    /// The item a row of the match list shows.
    int MatchItem(int row) const;

    /// The index of `value` in `list`: the first entry equal to it, else the
    /// first equal to it ignoring case; -1 when there is none.
    static int EntryIndex(const TStrings* list, const String& value);

    /// Sorts Items (and Values with them) in case-insensitive order.
    void Sort();

    /// Handles text that matches no item (it may add one); without a handler
    /// such text is refused.
    TNewItemEvent OnNewItem;

    // ---- The operations after those of every combo.
    virtual void QuickSort(int l, int r);
    virtual void ItemsChanged();

    void FindItem(bool force) override;
    void ResetSearch() override;
    void NotifyChange() override;
    void SyncWithText(bool force) override;
    void NewItem() override;
    void ShowDropDown(TDropDownState state) override;
    void Undo() override;
    TWinControl* GetDropDownControl() override;
    TDropDownOptions* GetDropDownOptions() override;
    void ChooseMatch() override;
    void EndFiltering() override;

    void WndProc(TMessage& message) override;
    void Loaded() override;

protected:
    void KeyDown(WORD& key, TShiftState shift) override;
    bool HasSelectedMatch() override;

private:
    friend class TDropDownList;
    friend class TListBoxOptions;
    /// The value of item `index`: its text, or its entry in Values.
    String ItemValue(int index) const;
    void ApplyListSorting();
    /// Makes item `index` the combo's item, as a click in the list does.
    void ChooseItem(int index);
    void FilterItems();
    void FitListHeight(TDropDownList* list);
    void MoveInMatches(WORD key);

    int FBestIndex = 0;
    TDropDownList* FDropDownList = nullptr;
    std::unique_ptr<TListBoxOptions> FDropDownOptions;
    String FEntryValue;
    bool FUseValues = false;
    String FValue;
    std::unique_ptr<TStringList> FValues;
    bool FUserChange = true;
    TPrefixIndex FIndex;
    TDropDownList* FMatchList = nullptr;
    TMatchFinder FMatches;
};

/// The incremental list combo: an edit over a list of strings (Items) whose
/// text completes to the best matching item while the user types.
class TIncCombo : public TCustomIncListBoxCombo {
    Q_OBJECT
    /// Adjusts the height to the font whenever the font changes. Default: true.
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_CLASSINFO("default:AutoSize", "True")
    /// When the drop-down opens by itself: never, when the combo gets the focus, or when a
    /// keystroke has changed the search text. Default: adNever.
    Q_PROPERTY(IncBase::TAutoDropDown AutoDropDown READ AutoDropDown WRITE SetAutoDropDown)
    Q_CLASSINFO("default:AutoDropDown", "adNever")
    /// bsSingle draws the border around the edit field; bsNone leaves it bare. Default: bsSingle.
    Q_PROPERTY(Controls::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_CLASSINFO("default:BorderStyle", "bsSingle")
    /// Turns typed text to upper or lower case (ecUpperCase, ecLowerCase), or keeps it as typed
    /// (ecNormal). Default: ecNormal.
    Q_PROPERTY(StdCtrls::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
    Q_CLASSINFO("default:CharCase", "ecNormal")
    /// Mouse cursor shown while the pointer is over the drop-down button. Default: crDefault.
    Q_PROPERTY(TCursor ButtonCursor READ ButtonCursor WRITE SetButtonCursor)
    Q_CLASSINFO("default:ButtonCursor", "crDefault")
    /// Background colour of the edit field. Default: clWindow.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clWindow")
    /// Draws the edit field with a sunken 3D border instead of a flat one. Default: true.
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Ctl3D", "True")
    /// Lets the user empty the text in the csIncSearch style, where it must otherwise match an
    /// item. Default: false.
    Q_PROPERTY(bool CanBeBlank READ CanBeBlank WRITE SetCanBeBlank)
    Q_CLASSINFO("default:CanBeBlank", "False")
    /// Placement, size, look and sort order of the drop-down list.
    Q_PROPERTY(TListBoxOptions* DropDownOptions READ DropDownOptions)
    /// Font of the text; the drop-down uses it too while DropDownOptions.ParentFont is set.
    Q_PROPERTY(TFont* Font READ Font)
    /// The strings the user chooses from; typed text is matched against them.
    Q_PROPERTY(TStrings* Items READ Items)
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
    /// When the drop-down button is drawn at the right end: never, always, or only while the combo
    /// has the focus. Default: scAlways.
    Q_PROPERTY(
        IncBase::TShowComboButton ShowComboButton READ ShowComboButton WRITE SetShowComboButton)
    Q_CLASSINFO("default:ShowComboButton", "scAlways")
    /// csIncSearch keeps the text on an item and drops keystrokes that lead to none;
    /// csIncSearchEdit takes such keystrokes as free text. Default: csIncSearch.
    Q_PROPERTY(IncBase::TComboStyle Style READ Style WRITE SetStyle)
    Q_CLASSINFO("default:Style", "csIncSearch")
    /// Where typed text must occur in an item: at its start, completed in the edit (mmPrefix); or
    /// anywhere (mmContains) or at the start of any word (mmWordStart), listed with the match in
    /// bold in the drop-down, where the arrows and Enter or a click choose. Default: mmPrefix.
    Q_PROPERTY(IncBase::TMatchMode MatchMode READ MatchMode WRITE SetMatchMode)
    Q_CLASSINFO("default:MatchMode", "mmPrefix")
    /// In mmContains and mmWordStart, matches ignore case and accents altogether ("cafe" finds
    /// "Café", "strasse" finds "Straße"); otherwise only ASCII letters ignore case. Default: false.
    Q_PROPERTY(bool IgnoreAccents READ IgnoreAccents WRITE SetIgnoreAccents)
    Q_CLASSINFO("default:IgnoreAccents", "False")
    /// Makes the combo's value the chosen item's entry in Values instead of the item text. Default:
    /// false.
    Q_PROPERTY(bool UseValues READ UseValues WRITE SetUseValues)
    Q_CLASSINFO("default:UseValues", "False")
    /// Values parallel to Items by index, delivered instead of the item text when UseValues is set.
    Q_PROPERTY(TStrings* Values READ Values)
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TIncCombo(TComponent* AOwner);
    void WndProc(TMessage& message) override;
};

void RegisterIncComboClasses();
