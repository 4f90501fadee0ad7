#pragma once
/// @file
/// The combo box on QComboBox: an edit with a drop-down list (csDropDown,
/// csSimple) or a drop-down list alone (csDropDownList). Items is a string
/// list kept in step with the widget's items.

#include "Controls.h"
#include "StdTypes.h"

#include <memory>

class QComboBox;
class TCustomComboBox;

/// The items of a combo box: the list itself, mirrored item by item into the
/// widget while there is one.
class TComboBoxStrings : public TStrings {
    Q_OBJECT
public:
    explicit TComboBoxStrings(TCustomComboBox* combo) : FCombo(combo) {}

    int Count() const override { return int(FItems.size()); }
    String Get(int index) const override;
    void Put(int index, const String& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    int Add(const String& s) override;
    void Insert(int index, const String& s) override;
    void Delete(int index) override;
    void Clear() override;

    /// Sorted lists keep their items in AnsiCompareText order.
    void Sort();

private:
    struct Item {
        String Text;
        TObject* Object = nullptr;
    };
    TCustomComboBox* FCombo;
    std::vector<Item> FItems;
};

class TCustomComboBox : public TWinControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomComboBox(TComponent* AOwner);
    ~TCustomComboBox() override;

    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle value);
    TStrings* Items() const { return FItems.get(); }
    void SetItems(TStrings* value) { FItems->Assign(value); }
    /// -1 when no item is selected (or the edit's text is not the selected item's).
    int ItemIndex() const;
    void SetItemIndex(int value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    bool DroppedDown() const;
    void SetDroppedDown(bool value);
    void Clear();
    void SelectAll();

    QComboBox* Combo() const;
    void WndProc(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;

    // Accessibility: a combo box whose value is its text.
    TAccRole AccRole() const override { return TAccRole::ComboBox; }
    TAccStates AccState() const override;
    String AccValue() const override { return Text(); }
    int AccActionCount() const override { return 1; }
    String AccActionName(int index) const override { return index == 0 ? kAccShowMenu : ""; }
    void AccDoAction(int index) override;

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;

protected:
    QWidget* CreateWindowHandle(const TCreateParams& params) override;
    void CreateHandleDone() override;
    String GetText() const override;
    void TextChanged() override;
    virtual void Change();
    virtual void DropDown();

private:
    friend class TComboBoxStrings;
    bool Editable() const { return FStyle == csDropDown || FStyle == csSimple; }
    void ApplyStyle();

    TComboBoxStyle FStyle = csDropDown;
    std::unique_ptr<TComboBoxStrings> FItems;
    int FItemIndex = -1;
    bool FSorted = false;
    int FDropDownCount = 8;
    int FMaxLength = 0;
};

class TComboBox : public TCustomComboBox {
    Q_OBJECT
    /// Typing allowed (csDropDown), pick only (csDropDownList), or list always open (csSimple).
    Q_PROPERTY(StdTypes::TComboBoxStyle Style READ Style WRITE SetStyle)
    Q_CLASSINFO("default:Style", "csDropDown")
    /// Most items the drop-down list shows before it scrolls.
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_CLASSINFO("default:DropDownCount", "8")
    /// Most characters the user may type; 0 sets no limit.
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_CLASSINFO("default:MaxLength", "0")
    /// Keeps the items in alphabetical order.
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_CLASSINFO("default:Sorted", "False")
    /// The strings listed in the drop-down.
    Q_PROPERTY(TStrings* Items READ Items)
    /// Text in the edit part of the combo box.
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    /// Background colour of the control.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clWindow")
    /// Takes the parent control's colour instead of Color.
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    /// Font of the control's text.
    Q_PROPERTY(TFont* Font READ Font)
    /// Takes the parent control's font instead of Font.
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    /// Draws the control with a sunken 3D look instead of a flat one.
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Ctl3D", "True")
    /// Takes the parent control's Ctl3D setting.
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TComboBox(TComponent* AOwner);
};
