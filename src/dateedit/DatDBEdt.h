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
    /// Accepts "today", "tomorrow", "yesterday" and relative entries such as "+7", "-3", "+2w",
    /// "+1m" typed over the whole text, applied on Enter or focus exit. Default: false.
    Q_PROPERTY(bool AllowKeywords READ AllowKeywords WRITE SetAllowKeywords)
    Q_CLASSINFO("default:AllowKeywords", "False")
    /// Adjusts the height to the font whenever the font changes. Default: true.
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_CLASSINFO("default:AutoSize", "True")
    /// When the calendar opens by itself: never, when the edit gets the focus, or after every
    /// accepted change. Default: adNever.
    Q_PROPERTY(DatEdit::TAutoDropDown AutoDropDown READ AutoDropDown WRITE SetAutoDropDown)
    Q_CLASSINFO("default:AutoDropDown", "adNever")
    /// bsSingle draws the border around the edit field; bsNone leaves it bare. Default: bsSingle.
    Q_PROPERTY(Controls::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_CLASSINFO("default:BorderStyle", "bsSingle")
    /// Glyph of the drop-down button (a strip of two images); assigning one switches ButtonStyle to
    /// bsCustom.
    Q_PROPERTY(TBitmap* ButtonBitmap READ ButtonBitmap WRITE SetButtonBitmap)
    /// Mouse cursor shown while the pointer is over the drop-down button. Default: crDefault.
    Q_PROPERTY(TCursor ButtonCursor READ ButtonCursor WRITE SetButtonCursor)
    Q_CLASSINFO("default:ButtonCursor", "crDefault")
    /// When the drop-down button is shown: never, always, or only while the edit has the focus.
    /// Default: bdAlways.
    Q_PROPERTY(DatEdit::TButtonDisplay ButtonDisplay READ ButtonDisplay WRITE SetButtonDisplay)
    Q_CLASSINFO("default:ButtonDisplay", "bdAlways")
    /// Built-in glyph of the button: a calendar, a new- or old-style combo arrow, or the arrow that
    /// suits the platform; bsCustom for ButtonBitmap. Default: bsCalendar.
    Q_PROPERTY(DatEdit::TDropDownButtonStyle ButtonStyle READ ButtonStyle WRITE SetButtonStyle)
    Q_CLASSINFO("default:ButtonStyle", "bsCalendar")
    /// Lets the user clear the date (Delete with the whole text selected) and leave the edit empty.
    /// Default: false.
    Q_PROPERTY(bool CanBeBlank READ CanBeBlank WRITE SetCanBeBlank)
    Q_CLASSINFO("default:CanBeBlank", "False")
    /// Background colour of the edit field. Default: clWindow.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clWindow")
    /// Draws the edit field with a sunken 3D border instead of a flat one.
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    /// Date format shown while the edit is not focused when DisplayFormat is dfCustom; setting it
    /// selects dfCustom. Reads back the format in effect.
    Q_PROPERTY(QString CustomDisplayFormat READ GetCustomDisplayFormat WRITE SetCustomDisplayFormat)
    /// Date format used while the edit is focused when EditFormat is efCustom; setting it selects
    /// efCustom. Reads back the format in effect.
    Q_PROPERTY(QString CustomEditFormat READ GetCustomEditFormat WRITE SetCustomEditFormat)
    /// Name of the date field in DataSource's dataset that the edit shows and writes back.
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    /// Data source of the dataset that holds DataField.
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    /// Format of the date while the edit is not focused: the edit format, the locale's long or
    /// short date, CustomDisplayFormat, or the field's display format. Default: dfEditFormat.
    Q_PROPERTY(
        DatDBEdt::TDBDisplayFormat DisplayFormat READ DBDisplayFormat WRITE SetDBDisplayFormat)
    Q_CLASSINFO("default:DisplayFormat", "dfEditFormat")
    /// Look of the drop-down calendar and where it opens.
    Q_PROPERTY(TCalendarOptions* CalendarOptions READ CalendarOptions)
    /// Format of the date while the edit is focused: the locale's short or long date,
    /// CustomEditFormat, or the field's display format. Default: efWindowsShort.
    Q_PROPERTY(DatDBEdt::TDBEditFormat EditFormat READ DBEditFormat WRITE SetDBEditFormat)
    Q_CLASSINFO("default:EditFormat", "efWindowsShort")
    /// Font of the text; the calendar's fonts follow it while CalendarOptions.ParentFont is set.
    Q_PROPERTY(TFont* Font READ Font)
    /// Floats the date edit over a data grid's date column (GridParent.Grid, GridParent.Field) as
    /// the in-place editor of its current cell.
    Q_PROPERTY(TDateEditGridParent* GridParent READ GridParent)
    /// Latest date the user may enter or pick; 0 sets no limit. Default: 0.
    Q_PROPERTY(double MaxDate READ MaxDate WRITE SetMaxDate)
    Q_CLASSINFO("default:MaxDate", "0")
    /// Most characters the user may type; 0 sets no limit. Default: 0.
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_CLASSINFO("default:MaxLength", "0")
    /// Earliest date the user may enter or pick; 0 sets no limit. Default: 0.
    Q_PROPERTY(double MinDate READ MinDate WRITE SetMinDate)
    Q_CLASSINFO("default:MinDate", "0")
    /// Takes the parent control's colour instead of Color. Default: false.
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    /// Takes the parent control's 3D setting instead of Ctl3D. Default: true.
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
    /// Takes the parent control's font instead of Font. Default: true.
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    /// Keeps the user from changing the date. Default: false.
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
