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
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_CLASSINFO("default:AutoSize", "True")
    Q_PROPERTY(IncBase::TAutoDropDown AutoDropDown READ AutoDropDown WRITE SetAutoDropDown)
    Q_CLASSINFO("default:AutoDropDown", "adNever")
    Q_PROPERTY(Controls::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_CLASSINFO("default:BorderStyle", "bsSingle")
    Q_PROPERTY(StdCtrls::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
    Q_CLASSINFO("default:CharCase", "ecNormal")
    Q_PROPERTY(TCursor ButtonCursor READ ButtonCursor WRITE SetButtonCursor)
    Q_CLASSINFO("default:ButtonCursor", "crDefault")
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clWindow")
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Ctl3D", "True")
    Q_PROPERTY(bool CanBeBlank READ CanBeBlank WRITE SetCanBeBlank)
    Q_CLASSINFO("default:CanBeBlank", "False")
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(TListBoxOptions* DropDownOptions READ DropDownOptions)
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(TIncGridParent* GridParent READ GridParent)
    Q_PROPERTY(TStrings* Items READ Items)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_CLASSINFO("default:MaxLength", "0")
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_CLASSINFO("default:ReadOnly", "False")
    Q_PROPERTY(
        IncBase::TShowComboButton ShowComboButton READ ShowComboButton WRITE SetShowComboButton)
    Q_CLASSINFO("default:ShowComboButton", "scAlways")
    Q_PROPERTY(IncBase::TComboStyle Style READ Style WRITE SetStyle)
    Q_CLASSINFO("default:Style", "csIncSearch")
    Q_PROPERTY(bool UseValues READ UseValues WRITE SetUseValues)
    Q_CLASSINFO("default:UseValues", "False")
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
