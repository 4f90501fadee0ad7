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
    Q_PROPERTY(StdTypes::TComboBoxStyle Style READ Style WRITE SetStyle)
    Q_CLASSINFO("default:Style", "csDropDown")
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_CLASSINFO("default:DropDownCount", "8")
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_CLASSINFO("default:MaxLength", "0")
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_CLASSINFO("default:Sorted", "False")
    Q_PROPERTY(TStrings* Items READ Items)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clWindow")
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Ctl3D", "True")
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TComboBox(TComponent* AOwner);
};
