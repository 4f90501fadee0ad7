#pragma once
/// @file
/// The data-aware list combo: the list combo bound to one field of a
/// dataset. It shows the field's value (with UseValues, the item whose value
/// the field holds), writes the chosen item or value back when the record is
/// written, stores a null for an emptied text where CanBeBlank allows it, and
/// floats over a data-grid column.

#include "ControlFieldLink.h"
#include "IncCombo.h"
#include "IncGrids.h"

/// The combo's field link.
class TIncComboFieldDataLink : public TControlFieldDataLink {
    Q_OBJECT
public:
    using TControlFieldDataLink::TControlFieldDataLink;
};

/// The data-aware list combo: the incremental list combo bound to a data
/// field (DataSource, DataField) whose text it edits.
class TDBIncCombo : public TCustomIncListBoxCombo {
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
    /// Field of DataSource's dataset shown by the combo; the chosen item (or its value, with
    /// UseValues) is written back to it.
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    /// Data source of the dataset that holds DataField.
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    /// Placement, size, look and sort order of the drop-down list.
    Q_PROPERTY(TListBoxOptions* DropDownOptions READ DropDownOptions)
    /// Font of the text; the drop-down uses it too while DropDownOptions.ParentFont is set.
    Q_PROPERTY(TFont* Font READ Font)
    /// Floats the combo over a data grid's column (GridParent.Grid, GridParent.Field) as the
    /// in-place editor of its current cell.
    Q_PROPERTY(TIncGridParent* GridParent READ GridParent)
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
    /// Writes the chosen item's entry in Values to DataField instead of the item text (a code
    /// stored, a name shown). Default: false.
    Q_PROPERTY(bool UseValues READ UseValues WRITE SetUseValues)
    Q_CLASSINFO("default:UseValues", "False")
    /// Values parallel to Items by index, stored in DataField instead of the item text when
    /// UseValues is set.
    Q_PROPERTY(TStrings* Values READ Values)
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TDBIncCombo(TComponent* AOwner);
    ~TDBIncCombo() override;

    const String& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const String& value);
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* value);
    TField* Field() const { return FDataLink->Field(); }
    TIncComboFieldDataLink* DataLink() const { return FDataLink.get(); }
    TIncGridParent* GridParent() const { return FGridParent.get(); }

    bool CanModify() override;
    void GetDisplayText(bool paintCopy, String& s) override;
    void NotifyChange() override;
    void SyncWithText(bool force) override;
    void Undo() override;
    void ItemsChanged() override;

    void WndProc(TMessage& message) override;
    void Loaded() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    /// Copies the field into the control.
    void LoadFromField();
    void DataChange();
    void UpdateData();
    void ActiveChange();
    bool Destroying() const;

    std::unique_ptr<TIncComboFieldDataLink> FDataLink;
    std::unique_ptr<TIncGridParent> FGridParent;
};

void RegisterDBIncComboClasses();
