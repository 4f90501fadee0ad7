#pragma once
/// @file
/// The data-aware date edit: the date edit bound to one date field of a
/// dataset. It shows the field's date, puts the dataset into edit mode at the
/// first change, writes a valid date (or a null for an emptied one, where
/// allowed) back when the focus leaves or the record is posted, and can take
/// its formats from the field.

#include "ControlFieldLink.h"
#include "DatEdit.h"

namespace DatDBEdt {
Q_NAMESPACE
enum TDBDisplayFormat {
    dfCustom,
    dfEditFormat,
    dfWindowsLong,
    dfWindowsShort,
    dfFieldDisplayFormat
};
Q_ENUM_NS(TDBDisplayFormat)
enum TDBEditFormat { efCustom, efWindowsLong, efWindowsShort, efFieldDisplayFormat };
Q_ENUM_NS(TDBEditFormat)
} // namespace DatDBEdt

/// The field link of the data-aware date edit.
class TDateEditFieldDataLink : public TControlFieldDataLink {
    Q_OBJECT
public:
    using TControlFieldDataLink::TControlFieldDataLink;
};

/// The data-aware date edit: TKalendo bound to a date field (DataSource,
/// DataField), written back when the user leaves it.
class TDBKalendo : public TCustomKalendo {
    Q_OBJECT
    Q_PROPERTY(bool AllowKeywords READ AllowKeywords WRITE SetAllowKeywords)
    Q_CLASSINFO("default:AllowKeywords", "False")
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_CLASSINFO("default:AutoSize", "True")
    Q_PROPERTY(DatEdit::TAutoDropDown AutoDropDown READ AutoDropDown WRITE SetAutoDropDown)
    Q_CLASSINFO("default:AutoDropDown", "adNever")
    Q_PROPERTY(Controls::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_CLASSINFO("default:BorderStyle", "bsSingle")
    Q_PROPERTY(TBitmap* ButtonBitmap READ ButtonBitmap WRITE SetButtonBitmap)
    Q_PROPERTY(TCursor ButtonCursor READ ButtonCursor WRITE SetButtonCursor)
    Q_CLASSINFO("default:ButtonCursor", "crDefault")
    Q_PROPERTY(DatEdit::TButtonDisplay ButtonDisplay READ ButtonDisplay WRITE SetButtonDisplay)
    Q_CLASSINFO("default:ButtonDisplay", "bdAlways")
    Q_PROPERTY(DatEdit::TDropDownButtonStyle ButtonStyle READ ButtonStyle WRITE SetButtonStyle)
    Q_CLASSINFO("default:ButtonStyle", "bsCalendar")
    Q_PROPERTY(bool CanBeBlank READ CanBeBlank WRITE SetCanBeBlank)
    Q_CLASSINFO("default:CanBeBlank", "False")
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clWindow")
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(QString CustomDisplayFormat READ GetCustomDisplayFormat WRITE SetCustomDisplayFormat)
    Q_PROPERTY(QString CustomEditFormat READ GetCustomEditFormat WRITE SetCustomEditFormat)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(
        DatDBEdt::TDBDisplayFormat DisplayFormat READ DBDisplayFormat WRITE SetDBDisplayFormat)
    Q_CLASSINFO("default:DisplayFormat", "dfEditFormat")
    Q_PROPERTY(TCalendarOptions* CalendarOptions READ CalendarOptions)
    Q_PROPERTY(DatDBEdt::TDBEditFormat EditFormat READ DBEditFormat WRITE SetDBEditFormat)
    Q_CLASSINFO("default:EditFormat", "efWindowsShort")
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(TDateEditGridParent* GridParent READ GridParent)
    Q_PROPERTY(double MaxDate READ MaxDate WRITE SetMaxDate)
    Q_CLASSINFO("default:MaxDate", "0")
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_CLASSINFO("default:MaxLength", "0")
    Q_PROPERTY(double MinDate READ MinDate WRITE SetMinDate)
    Q_CLASSINFO("default:MinDate", "0")
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_CLASSINFO("default:ReadOnly", "False")
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TDBKalendo(TComponent* AOwner);
    ~TDBKalendo() override;

    const String& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const String& value);
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* value);
    TField* Field() const { return FDataLink->Field(); }
    TFieldDataLink* DataLink() const { return FDataLink.get(); }
    DatDBEdt::TDBDisplayFormat DBDisplayFormat() const { return FDBDisplayFormat; }
    void SetDBDisplayFormat(DatDBEdt::TDBDisplayFormat value);
    DatDBEdt::TDBEditFormat DBEditFormat() const { return FDBEditFormat; }
    void SetDBEditFormat(DatDBEdt::TDBEditFormat value);

    String GetCustomDisplayFormat() override;
    void SetCustomDisplayFormat(const String& value) override;
    String GetCustomEditFormat() override;
    void SetCustomEditFormat(const String& value) override;
    void GetDisplayText(bool paintCopy, String& s) override;
    void SetModified(bool value) override;
    bool CanModify() override;
    void Undo() override;

    void WndProc(TMessage& message) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void ExitValidated(DatEdit::TBadDateAction action) override;

private:
    /// The field's display format when it is a date-time field and has one,
    /// else the locale's short format.
    String FieldFormat() const;
    void DataChange();
    void UpdateData();
    void ActiveChange();

    std::unique_ptr<TDateEditFieldDataLink> FDataLink;
    DatDBEdt::TDBDisplayFormat FDBDisplayFormat = DatDBEdt::dfEditFormat;
    DatDBEdt::TDBEditFormat FDBEditFormat = DatDBEdt::efWindowsShort;
    bool FCanSync = true;
};

void RegisterDBDateEditClasses();
