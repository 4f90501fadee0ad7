/*
 * Implements data-aware fields, the dataset that keeps a window of record buffers over an engine
 * cursor, and the data links and data sources that carry its changes to controls. A dataset
 * fetches TEngineRecords from its TCursor into FBuffers, a window of up to FBufferCount records of
 * which FActiveRecord is current; fields read and write their slot in CurrentBuffer through
 * FieldStored and SetFieldStored, each field class converting values with its own Convert. Every
 * change becomes a TDataEvent that the dataset sends to each TDataSource, which passes it to its
 * TDataLinks; each link maps the dataset's window onto its own smaller range. Editing moves the
 * state from browse to edit or insert and back through Post or Cancel, and CheckBrowseMode ends a
 * pending edit before any navigation.
 */
#include "DB.h"

#include "DBFilter.h"

#include <QLocale>
#include <cmath>
#include <limits>

using namespace DBEngine;

namespace {

// An invalid variant, meaning no value at all, counts as null just like a variant holding null.
bool IsNullV(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// Numbers as the display and edit texts show them.
String FormatFixed(double value, int decimals, bool thousands) {
    // Digits come from the absolute value and the sign is put back at the end, so grouping never
    // counts the minus sign.
    String digits = QString::number(std::fabs(value), 'f', decimals);
    if (thousands) {
        const int dot = digits.indexOf(QLatin1Char('.'));
        int intEnd = dot < 0 ? int(digits.size()) : dot;
        // Separators go in from right to left, so earlier insertion points stay valid: for
        // "1234567.50" intEnd is 7 and separators go in at 4 and then at 1, giving "1,234,567.50"
        // with a comma separator.
        for (int i = intEnd - 3; i > 0; i -= 3)
            digits.insert(i, FormatSettings().ThousandSeparator);
    }
    digits.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    return (value < 0 ? QStringLiteral("-") : String()) + digits;
}

String FormatCurrency(double value) {
    const TFormatSettings& fs = FormatSettings();
    const String amount = FormatFixed(std::fabs(value), fs.CurrencyDecimals, true);
    // Negative amounts go in parentheses with the currency string inside, e.g. -12.5 with
    // CurrencyString "$" and 2 decimals gives "($12.50)".
    if (value < 0) return QLatin1Char('(') + fs.CurrencyString + amount + QLatin1Char(')');
    return fs.CurrencyString + amount;
}

// A small subset of the classic numeric format strings: '0' and '#' digit
// places, ',' for thousands, '.' for decimals, and literal text around them.
String FormatFloat(const String& format, double value) {
    // Without a format the number uses the general FloatToStr text.
    if (format.isEmpty()) return FloatToStr(value);
    // The numeric pattern runs from the first to the last of the characters 0 # , .; everything
    // before and after it is literal text, so "Total: #,##0.00 EUR" keeps "Total: " and " EUR"
    // around the number.
    int first = -1, last = -1;
    for (int i = 0; i < format.size(); ++i)
        if (QStringLiteral("0#,.").contains(format[i])) {
            if (first < 0) first = i;
            last = i;
        }
    // A format with no digit place is returned as it stands, without the number.
    if (first < 0) return format;
    const String pattern = format.mid(first, last - first + 1);
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const String frac = dot < 0 ? String() : pattern.mid(dot + 1);
    // decimals counts every place after the point and required only the '0' places, e.g. "0.0##"
    // gives 3 and 1.
    const int decimals = int(frac.size());
    const int required = int(frac.count(QLatin1Char('0')));
    String text = FormatFixed(value, decimals, pattern.contains(QLatin1Char(',')));
    // Optional decimals ('#') drop their trailing zeros.
    if (decimals > required) {
        const QChar sep = FormatSettings().DecimalSeparator;
        const int at = text.indexOf(sep);
        int keep = int(text.size());
        // Trailing zeros are trimmed down to the required places: 2.5 with "0.0##" formats as
        // "2.500" and becomes "2.5"; 3.0 with "0.##" becomes "3." and then the separator is
        // dropped too, giving "3".
        while (keep > at + 1 + required && text[keep - 1] == QLatin1Char('0'))
            --keep;
        if (keep == at + 1) keep = at;
        text.truncate(keep);
    }
    return format.left(first) + text + format.mid(last + 1);
}

} // namespace

// ---- TField -------------------------------------------------------------------

TField::TField(TComponent* AOwner) : TComponent(AOwner) {
    // Registers each handler under its published name.
    PublishEvent("OnChange", OnChange);
    PublishEvent("OnGetText", OnGetText);
    PublishEvent("OnSetText", OnSetText);
    PublishEvent("OnValidate", OnValidate);
}

TField::~TField() {
    // The field leaves its dataset's list on destruction, so FFields never keeps a pointer to a
    // freed field.
    if (FDataSet) FDataSet->RemoveField(this);
}

// Both the old and the new dataset must be closed, otherwise CheckInactive throws; AddField and
// RemoveField set FDataSet, so it is not assigned here.
void TField::SetDataSet(TDataSet* value) {
    if (value == FDataSet) return;
    if (FDataSet) {
        FDataSet->CheckInactive();
        FDataSet->RemoveField(this);
    }
    if (value) {
        value->CheckInactive();
        value->AddField(this);
    }
}

TComponent* TField::GetParentComponent() const {
    return FDataSet;
}

void TField::SetParentComponent(TComponent* parent) {
    // A parent that is not a TDataSet is ignored.
    if (auto* ds = qobject_cast<TDataSet*>(parent)) SetDataSet(ds);
}

void TField::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
}

// fieldNo is the 1-based column in the cursor schema, 0 for calculated and lookup fields, and
// calcIndex is the slot in the buffer's Calc list, -1 for data fields. The schema type is adopted
// only while the field has none; field classes set their own type in their constructors.
void TField::Bind(int fieldNo, TFieldType type, int calcIndex) {
    FFieldNo = fieldNo;
    FCalcIndex = calcIndex;
    if (type != ftUnknown && fieldNo > 0 && FDataType == ftUnknown) FDataType = type;
}

void TField::SetSize(int value) {
    // The size can change only while the dataset is closed.
    if (FDataSet) FDataSet->CheckInactive();
    FSize = value;
}

void TField::SetAlignment(TAlignment value) {
    if (FAlignment == value) return;
    FAlignment = value;
    // A layout change lets linked controls redraw with the new alignment.
    if (FDataSet) FDataSet->DataEvent(deLayoutChange, 0);
}

// Clearing Calculated turns only a calculated field back into a data field; any other kind is left
// as it is.
void TField::SetCalculated(bool value) {
    if (value)
        SetFieldKind(fkCalculated);
    else if (FFieldKind == fkCalculated)
        SetFieldKind(fkData);
}

void TField::SetFieldKind(TFieldKind value) {
    if (FDataSet) FDataSet->CheckInactive();
    FFieldKind = value;
}

void TField::SetDisplayLabel(const String& value) {
    // A label equal to the field name is stored as empty, so it is not kept apart from the name.
    FDisplayLabel = value == FFieldName ? String() : value;
    if (FDataSet) FDataSet->DataEvent(deLayoutChange, 0);
}

int TField::DisplayWidth() const {
    // A negative FDisplayWidth means none was set, and the class default is used.
    return FDisplayWidth >= 0 ? FDisplayWidth : DefaultWidth();
}

void TField::SetDisplayWidth(int value) {
    FDisplayWidth = value;
    if (FDataSet) FDataSet->DataEvent(deLayoutChange, 0);
}

void TField::SetFieldName(const String& value) {
    if (FDataSet) FDataSet->CheckInactive();
    FFieldName = value;
}

int TField::Index() const {
    if (!FDataSet) return -1;
    const auto& f = FDataSet->FieldList();
    // Gives -1 without a dataset; AddField and RemoveField keep the dataset's list in step with
    // FDataSet, so the field is found.
    return int(std::find(f.begin(), f.end(), this) - f.begin());
}

void TField::SetIndex(int value) {
    // Without a dataset there is no list to reorder, and nothing changes.
    if (FDataSet) FDataSet->SetFieldIndex(this, value);
}

void TField::SetVisible(bool value) {
    if (FVisible == value) return;
    FVisible = value;
    if (FDataSet) FDataSet->DataEvent(deLayoutChange, 0);
}

bool TField::IsBlob() const {
    return FDataType == ftBlob || FDataType == ftMemo || FDataType == ftGraphic;
}

bool TField::CanModify() const {
    if (FReadOnly || !FDataSet) return false;
    // A calculated field can be written only inside OnCalcFields (state dsCalcFields); a data
    // field in set-key state or when the cursor allows changes.
    if (Calculated()) return FDataSet->State() == dsCalcFields;
    return FDataSet->State() == dsSetKey || FDataSet->CanModify();
}

QVariant TField::GetStored() const {
    return FDataSet ? FDataSet->FieldStored(this) : QVariant();
}

void TField::SetStored(const QVariant& stored) {
    // Writing needs a dataset, which enforces the state rules in SetFieldStored.
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(FFieldName));
    FDataSet->SetFieldStored(this, stored);
}

// Reads from a given buffer rather than the current one: calculated fields from Calc[FCalcIndex],
// data fields from Rec.Values[FFieldNo - 1]; an index out of range gives null.
QVariant TField::ValueOf(const TRecordBuffer& buffer) const {
    if (Calculated())
        return FCalcIndex >= 0 && size_t(FCalcIndex) < buffer.Calc.size()
                   ? FromStorage(FDataType, buffer.Calc[size_t(FCalcIndex)])
                   : QVariant();
    if (FFieldNo <= 0 || size_t(FFieldNo) > buffer.Rec.Values.size()) return QVariant();
    return FromStorage(FDataType, buffer.Rec.Values[size_t(FFieldNo - 1)]);
}

void TField::ConvertFailed(const String& text, const char* typeName) const {
    throw EConvertError(
        QStringLiteral("'%1' is not a valid %2 value").arg(text, QLatin1String(typeName)));
}

QVariant TField::Convert(const QVariant& value) const {
    // Null passes through as null; other values go to the storage form of the field's type.
    if (IsNullV(value)) return QVariant();
    return ToStorage(FDataType, value);
}

String TField::GetAsString() const {
    return GetText(false);
}

void TField::SetAsStringValue(const String& value) {
    // An empty text clears every field except string and memo fields, so a blank edit box sets a
    // number or date to null while a string field stores the empty string.
    if (value.isEmpty() && FDataType != ftString && FDataType != ftMemo) {
        Clear();
        return;
    }
    SetStored(Convert(value));
}

// The base class shows the same text for display and editing.
String TField::GetText(bool) const {
    const QVariant v = Presented();
    return IsNullV(v) ? String() : v.toString();
}

String TField::DisplayText() const {
    // When OnGetText is set it supplies the whole text; the last argument is true for display text
    // and false for edit text.
    if (OnGetText) {
        String s;
        OnGetText(const_cast<TField*>(this), s, true);
        return s;
    }
    return GetText(true);
}

String TField::Text() const {
    if (OnGetText) {
        String s;
        OnGetText(const_cast<TField*>(this), s, false);
        return s;
    }
    return GetText(false);
}

void TField::SetText(const String& value) {
    // OnSetText, when set, replaces the normal conversion entirely.
    if (OnSetText)
        OnSetText(this, value);
    else
        SetAsString(value);
}

int TField::AsInteger() const {
    const QVariant v = Presented();
    if (IsNullV(v)) return 0;
    // Strings are parsed with StrToInt and doubles rounded with llround, which rounds halves away
    // from zero, so 2.5 gives 3 and -2.5 gives -3.
    if (v.typeId() == QMetaType::QString) return StrToInt(v.toString());
    if (v.typeId() == QMetaType::Double) return int(std::llround(v.toDouble()));
    return v.toInt();
}

void TField::SetAsInteger(int value) {
    // String and memo fields get the decimal text, so their size limit and text conversion apply.
    if (FDataType == ftString || FDataType == ftMemo)
        SetAsString(IntToStr(value));
    else
        SetStored(Convert(qint64(value)));
}

double TField::AsFloat() const {
    const QVariant v = Presented();
    if (IsNullV(v)) return 0;
    if (v.typeId() == QMetaType::QString) return StrToFloat(v.toString());
    return v.toDouble();
}

void TField::SetAsFloat(double value) {
    if (FDataType == ftString || FDataType == ftMemo)
        SetAsString(FloatToStr(value));
    else
        SetStored(Convert(value));
}

bool TField::AsBoolean() const {
    const QVariant v = Presented();
    if (IsNullV(v)) return false;
    if (v.typeId() == QMetaType::QString) {
        const String s = v.toString().trimmed().toUpper();
        // Only the first letter counts: " yes" and "True" are true, "No", "f" and blank are false,
        // and any other text such as "maybe" raises EConvertError.
        if (s.startsWith(QLatin1Char('T')) || s.startsWith(QLatin1Char('Y'))) return true;
        if (s.isEmpty() || s.startsWith(QLatin1Char('F')) || s.startsWith(QLatin1Char('N')))
            return false;
        ConvertFailed(v.toString(), "boolean");
    }
    // A non-string value is true when it is a non-zero number.
    return v.toDouble() != 0;
}

void TField::SetAsBoolean(bool value) {
    if (FDataType == ftString || FDataType == ftMemo)
        SetAsString(value ? QStringLiteral("True") : QStringLiteral("False"));
    else
        SetStored(Convert(value));
}

TDateTime TField::AsDateTime() const {
    const QVariant v = Presented();
    // A null date reads as 0.
    if (IsNullV(v)) return 0;
    if (v.typeId() == QMetaType::QString) return StrToDateTime(v.toString());
    return v.toDouble();
}

void TField::SetAsDateTime(TDateTime value) {
    if (FDataType == ftString || FDataType == ftMemo)
        SetAsString(DateTimeToStr(value));
    else
        SetStored(Convert(value));
}

QVariant TField::AsVariant() const {
    return Presented();
}

void TField::SetAsVariant(const QVariant& value) {
    // Strings go through SetAsString, so an empty string clears a non-text field instead of
    // failing conversion.
    if (IsNullV(value))
        Clear();
    else if (value.typeId() == QMetaType::QString)
        SetAsString(value.toString());
    else
        SetStored(Convert(value));
}

void TField::FocusControl() {
    if (FDataSet) {
        TField* f = this;
        // Sends the address of a local pointer; a link that takes focus sets it to null (see
        // TFieldDataLink::FocusControl), so later links see the request as handled.
        FDataSet->DataEvent(deFocusControl, reinterpret_cast<qintptr>(&f));
    }
}

void TField::Validate() {
    // Required is checked only for data fields other than auto-increment ones, and only on a null
    // value.
    if (FRequired && !Calculated() && FDataType != ftAutoInc && IsNull())
        throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(DisplayLabel()));
}

// ---- Field classes ------------------------------------------------------------

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
    FDataType = ftString;
    // New string fields hold 20 characters until BindFields copies the column size.
    FSize = 20;
}

QVariant TStringField::Convert(const QVariant& value) const {
    if (IsNullV(value)) return QVariant();
    String s = value.toString();
    // Text longer than FSize is cut, e.g. size 5 turns "abcdefg" into "abcde"; a size of 0 or less
    // sets no limit.
    if (FSize > 0 && s.size() > FSize) s.truncate(FSize);
    return s;
}

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) {
    // Numbers are right-aligned by default.
    SetAlignment(taRightJustify);
}

void TNumericField::SetDisplayFormat(const String& value) {
    FDisplayFormat = value;
    if (FDataSet) FDataSet->DataEvent(deLayoutChange, 0);
}

void TNumericField::SetEditFormat(const String& value) {
    FEditFormat = value;
}

// The range starts as the whole int range; TSmallintField narrows it.
TIntegerField::TIntegerField(TComponent* AOwner)
    : TNumericField(AOwner), FMin(std::numeric_limits<int>::min()),
      FMax(std::numeric_limits<int>::max()) {
    FDataType = ftInteger;
}

QVariant TIntegerField::Convert(const QVariant& value) const {
    if (IsNullV(value)) return QVariant();
    qint64 v = 0;
    String text;
    if (value.typeId() == QMetaType::QString) {
        text = value.toString().trimmed();
        bool ok = false;
        v = text.toLongLong(&ok);
        if (!ok) {
            // Digits that do not fit 64 bits are out of range, not malformed.
            bool digits = !text.isEmpty();
            // Text of digits with at most a leading sign that still failed to parse is too large
            // for 64 bits: "99999999999999999999" saturates to the qint64 maximum and then fails
            // the range check, while "12a" raises EConvertError.
            for (int i = 0; i < text.size(); ++i)
                digits = digits && (text[i].isDigit() || (i == 0 && (text[i] == QLatin1Char('-') ||
                                                                     text[i] == QLatin1Char('+'))));
            if (!digits) ConvertFailed(value.toString(), "integer");
            v = text.startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min()
                                                  : std::numeric_limits<qint64>::max();
        }
    } else if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // Values beyond ±9e18 and non-finite values saturate instead of going to llround, since
        // 9e18 is still below the qint64 maximum; a NaN saturates to the maximum because d < 0 is
        // false for it.
        if (!std::isfinite(d) || std::fabs(d) > 9e18)
            v = d < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        else
            v = std::llround(d);
        text = FloatToStr(d);
    } else {
        v = value.toLongLong();
        text = QString::number(v);
    }
    // The range check reports the value as it was given, e.g. 40000 for a smallint field reads
    // "40000 is not a valid value for field 'X'. The allowed range is -32768 to 32767".
    if (v < FMin || v > FMax) {
        const String msg =
            QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                .arg(text, DisplayLabel())
                .arg(FMin)
                .arg(FMax);
        // A key value the index cannot hold is the engine's refusal.
        if (FDataSet && FDataSet->State() == dsSetKey) RaiseEngineError(ecInvalidKeyValue, msg);
        // Outside set-key state, or when RaiseEngineError returns, the range error is an
        // EDatabaseError.
        throw EDatabaseError(msg);
    }
    return v;
}

String TIntegerField::GetText(bool display) const {
    const QVariant v = Presented();
    if (IsNullV(v)) return String();
    const String& fmt = display ? FDisplayFormat : FEditFormat;
    // Without a format the integer shows as plain digits; with one it goes through FormatFloat, so
    // "#,##0" groups thousands.
    return fmt.isEmpty() ? QString::number(v.toLongLong()) : FormatFloat(fmt, v.toDouble());
}

TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner) {
    FDataType = ftSmallint;
    FMin = -32768;
    FMax = 32767;
}

TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner) {
    FDataType = ftAutoInc;
}

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) {
    FDataType = ftFloat;
}

void TFloatField::SetCurrency(bool value) {
    FCurrency = value;
    if (FDataSet) FDataSet->DataEvent(deLayoutChange, 0);
}

void TFloatField::SetPrecision(int value) {
    // Precision is kept between 2 and 15, e.g. 20 becomes 15 and 0 becomes 2.
    FPrecision = std::clamp(value, 2, 15);
}

QVariant TFloatField::Convert(const QVariant& value) const {
    if (IsNullV(value)) return QVariant();
    if (value.typeId() == QMetaType::QString) {
        String text = value.toString().trimmed();
        // Every occurrence of the currency string is removed before parsing, so a displayed amount
        // can be typed back in.
        text.remove(FormatSettings().CurrencyString);
        return StrToFloat(text); // EConvertError "'x' is not a valid floating point value"
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    // A value that is neither text nor convertible to double raises EConvertError.
    if (!ok) ConvertFailed(value.toString(), "floating point");
    return d;
}

String TFloatField::GetText(bool display) const {
    const QVariant v = Presented();
    if (IsNullV(v)) return String();
    const double d = v.toDouble();
    const String& fmt = display ? FDisplayFormat : FEditFormat;
    if (!fmt.isEmpty()) return FormatFloat(fmt, d);
    // A currency field without a format shows the currency form for display and plain fixed digits
    // without grouping for editing, so the edit text parses back through Convert.
    if (FCurrency)
        return display ? FormatCurrency(d)
                       : FormatFixed(d, FormatSettings().CurrencyDecimals, false);
    return FloatToStr(d);
}

// AsString ignores formats and the currency flag.
String TFloatField::GetAsString() const {
    const QVariant v = Presented();
    return IsNullV(v) ? String() : FloatToStr(v.toDouble());
}

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
    FDataType = ftCurrency;
    FCurrency = true;
}

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) {
    FDataType = ftBoolean;
}

void TBooleanField::SetDisplayValues(const String& value) {
    FDisplayValues = value;
    // "Yes;No" sets FTrue "Yes" and FFalse "No"; "Yes" alone leaves the false text empty; an empty
    // value restores True and False.
    const int semi = value.indexOf(QLatin1Char(';'));
    if (value.isEmpty()) {
        FTrue = QStringLiteral("True");
        FFalse = QStringLiteral("False");
    } else if (semi < 0) {
        FTrue = value;
        FFalse.clear();
    } else {
        FTrue = value.left(semi);
        FFalse = value.mid(semi + 1);
    }
    if (FDataSet) FDataSet->DataEvent(deLayoutChange, 0);
}

QVariant TBooleanField::Convert(const QVariant& value) const {
    if (IsNullV(value)) return QVariant();
    if (value.typeId() == QMetaType::QString) {
        const String s = value.toString().trimmed();
        if (s.isEmpty()) return QVariant();
        // Typed text matches by case-insensitive prefix, checked against the false text first:
        // with "Yes;No", "n" stores 0 and "ye" stores 1. An empty side never matches, and matches
        // are stored as qint64 0 or 1.
        if (!FFalse.isEmpty() && FFalse.startsWith(s, Qt::CaseInsensitive)) return qint64(0);
        if (!FTrue.isEmpty() && FTrue.startsWith(s, Qt::CaseInsensitive)) return qint64(1);
        ConvertFailed(value.toString(), "boolean");
    }
    return qint64(value.toBool() ? 1 : 0);
}

String TBooleanField::GetText(bool) const {
    const QVariant v = Presented();
    if (IsNullV(v)) return String();
    // Null shows as empty text, not as the false text.
    return v.toBool() ? FTrue : FFalse;
}

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) {
    FDataType = ftDateTime;
}

void TDateTimeField::SetDisplayFormat(const String& value) {
    FDisplayFormat = value;
    if (FDataSet) FDataSet->DataEvent(deLayoutChange, 0);
}

QVariant TDateTimeField::Convert(const QVariant& value) const {
    if (IsNullV(value)) return QVariant();
    if (value.typeId() == QMetaType::QString) {
        const String s = value.toString().trimmed();
        if (s.isEmpty()) return QVariant();
        // Text is parsed with the parser for the field's own type, so a date field reads a date
        // without a time.
        TDateTime d = FDataType == ftDate   ? StrToDate(s)
                      : FDataType == ftTime ? StrToTime(s)
                                            : StrToDateTime(s);
        return ToStorage(FDataType, d);
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    // A value that is neither text nor convertible to a number raises EConvertError.
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(value.toString()));
    return ToStorage(FDataType, d);
}

String TDateTimeField::GetText(bool display) const {
    const QVariant v = Presented();
    if (IsNullV(v)) return String();
    const TDateTime d = v.toDouble();
    // DisplayFormat applies only to display text; edit text uses the default format for the type
    // so it parses back.
    if (display && !FDisplayFormat.isEmpty()) return FormatDateTime(FDisplayFormat, d);
    if (FDataType == ftDate) return DateToStr(d);
    if (FDataType == ftTime) return TimeToStr(d);
    return DateTimeToStr(d);
}

TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner) {
    FDataType = ftDate;
}

TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner) {
    FDataType = ftTime;
}

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner) {
    FDataType = ftBlob;
}

QByteArray TBlobField::AsBytes() const {
    // Stored text, as memo fields keep it, comes back as UTF-8 bytes.
    const QVariant v = GetStored();
    if (IsNullV(v)) return QByteArray();
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

void TBlobField::SetAsBytes(const QByteArray& value) {
    // An empty byte array is stored as null.
    SetStored(value.isEmpty() ? QVariant() : Convert(value));
}

QByteArray TBlobField::StoredBytes() const {
    // Reads the engine's stored value rather than the record buffer; empty when the dataset is
    // closed, the field unbound, the record inserted and not yet posted, or the window empty.
    if (!FDataSet || !FDataSet->Active() || FieldNo() <= 0) return QByteArray();
    TRecordBuffer* b = FDataSet->ActiveBuffer();
    if (!b || b->Inserted || FDataSet->WindowRecordCount() == 0) return QByteArray();
    const TValue v = FDataSet->Handle()->ReadStored(b->Rec, FieldNo() - 1);
    if (IsNullV(v)) return QByteArray();
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

String TBlobField::GetText(bool) const {
    // Null shows as the label in parentheses and a value as the label in upper case, so a control
    // can tell an empty blob from a filled one.
    const String label = BlobLabel();
    return IsNull() ? QLatin1Char('(') + label + QLatin1Char(')')
                    : QLatin1Char('(') + label.toUpper() + QLatin1Char(')');
}

String TBlobField::GetAsString() const {
    return QString::fromUtf8(AsBytes());
}

QVariant TBlobField::Convert(const QVariant& value) const {
    // Text is stored as its UTF-8 bytes.
    if (IsNullV(value)) return QVariant();
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                   : value.toString().toUtf8();
}

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner) {
    FDataType = ftMemo;
}

String TMemoField::GetAsString() const {
    const QVariant v = GetStored();
    return IsNullV(v) ? String() : v.toString();
}

QVariant TMemoField::Convert(const QVariant& value) const {
    // Memo fields store text; bytes are decoded as UTF-8.
    if (IsNullV(value)) return QVariant();
    return value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray())
                                                   : value.toString();
}

TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner) {
    FDataType = ftGraphic;
}

// ---- TDataSet -----------------------------------------------------------------

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {
    // Publishes each dataset event under its name.
    for (auto [name, ev] : std::initializer_list<std::pair<const char*, TEventBase*>>{
             {"AfterCancel", &AfterCancel},
             {"AfterClose", &AfterClose},
             {"AfterDelete", &AfterDelete},
             {"AfterEdit", &AfterEdit},
             {"AfterInsert", &AfterInsert},
             {"AfterOpen", &AfterOpen},
             {"AfterPost", &AfterPost},
             {"AfterScroll", &AfterScroll},
             {"BeforeCancel", &BeforeCancel},
             {"BeforeClose", &BeforeClose},
             {"BeforeDelete", &BeforeDelete},
             {"BeforeEdit", &BeforeEdit},
             {"BeforeInsert", &BeforeInsert},
             {"BeforeOpen", &BeforeOpen},
             {"BeforePost", &BeforePost},
             {"BeforeScroll", &BeforeScroll},
             {"OnCalcFields", &OnCalcFields},
             {"OnFilterRecord", &OnFilterRecord},
             {"OnNewRecord", &OnNewRecord}})
        PublishEvent(name, *ev);
    // A single buffer until OpenFromCursor and UpdateBufferCount size the window.
    FBuffers.resize(1);
}

TDataSet::~TDataSet() {
    // FState is set directly, skipping SetState's event and the close events; CheckInactive allows
    // changes while csDestroying is set.
    Destroying();
    FState = dsInactive;
    CloseCursor();
    // Iterates a copy because SetDataSet erases the source from FDataSources.
    for (TDataSource* ds : std::vector<TDataSource*>(FDataSources))
        ds->SetDataSet(nullptr);
    // Each field's destructor removes it from FFields through RemoveField, so the loop ends when
    // the list is empty.
    while (!FFields.empty())
        delete FFields.back();
}

void TDataSet::DatabaseError(const String& message) const {
    // The component name, when set, prefixes the message as "Name: message".
    throw EDatabaseError(Name().isEmpty() ? message : Name() + QStringLiteral(": ") + message);
}

void TDataSet::CheckActive() const {
    if (FState == dsInactive)
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const {
    // Changes are allowed while the dataset is being destroyed, so fields can detach from it.
    if (FState != dsInactive && !ComponentState().Contains(csDestroying))
        DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TDataSet::SetActive(bool value) {
    // While a form is loading, only the wish is recorded; Loaded opens the dataset once all
    // properties are in place.
    if (ComponentState().Contains(csLoading)) {
        FActiveOnLoad = value;
        return;
    }
    if (value == Active()) return;
    if (value) {
        BeforeOpen(this);
        try {
            // When opening fails, CloseCursor clears any partial state, the state stays inactive,
            // and AfterOpen never runs.
            OpenCursor();
        } catch (...) {
            CloseCursor();
            throw;
        }
        // The state is set before AfterOpen so handlers see an open dataset.
        SetState(dsBrowse);
        AfterOpen(this);
        AfterScroll(this);
    } else {
        // The close events are skipped during destruction; the state goes inactive before the
        // cursor closes, so links deactivate while the cursor still exists.
        if (!ComponentState().Contains(csDestroying)) BeforeClose(this);
        SetState(dsInactive);
        CloseCursor();
        if (!ComponentState().Contains(csDestroying)) AfterClose(this);
    }
}

void TDataSet::Loaded() {
    TComponent::Loaded();
    if (FActiveOnLoad) {
        FActiveOnLoad = false;
        SetActive(true);
    }
}

void TDataSet::OpenCursor() {
    // The order matters: fields bind against the new cursor's schema, the filter evaluates those
    // fields, and only then is the first page read through the filter.
    FCursor = CreateCursor();
    BindFields();
    FFilterHandle = 0;
    InstallCursorFilter();
    CursorOpened();
    OpenFromCursor();
}

void TDataSet::OpenFromCursor() {
    // The window restarts as FBufferCount empty buffers.
    FBuffers.assign(size_t(FBufferCount), TRecordBuffer());
    ReadFirstPage();
}

void TDataSet::CloseCursor() {
    // The CursorClosing hook runs only when a cursor is open.
    if (FCursor) CursorClosing();
    FCursor.reset();
    FFilterHandle = 0;
    FRecordCount = 0;
    FActiveRecord = 0;
    FBof = FEof = true;
    FModified = false;
    FHasInsertReturn = false;
    for (TRecordBuffer& b : FBuffers)
        b = TRecordBuffer();
    // Fields that BindFields created because none existed are deleted, so the next open builds
    // them again from the new schema; fields defined by the user stay.
    if (FDefaultFields) {
        FDefaultFields = false;
        while (!FFields.empty())
            delete FFields.back();
    }
}

namespace {

// Whether a field class can present a column of `type`.
bool FieldFits(const TField* f, TFieldType type) {
    // Whether an existing field can take a column: a string field fits a memo column and a float
    // field fits integer columns, but an integer field does not fit a float column.
    switch (f->DataType()) {
    case ftString:
        return type == ftString || type == ftMemo;
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
        return type == ftSmallint || type == ftInteger || type == ftAutoInc;
    case ftFloat:
    case ftCurrency:
        return type == ftFloat || type == ftCurrency || type == ftInteger || type == ftSmallint;
    case ftBlob:
    case ftGraphic:
        return type == ftBlob || type == ftGraphic;
    default:
        return f->DataType() == type;
    }
}

// Picks the field class for a column type; any type not listed gets a TBlobField.
TField* CreateDefaultField(const TFieldDesc& d, TDataSet* owner) {
    TField* f = nullptr;
    switch (d.Type) {
    case ftString:
        f = new TStringField(owner);
        break;
    case ftSmallint:
        f = new TSmallintField(owner);
        break;
    case ftInteger:
        f = new TIntegerField(owner);
        break;
    case ftAutoInc:
        f = new TAutoIncField(owner);
        break;
    case ftBoolean:
        f = new TBooleanField(owner);
        break;
    case ftFloat:
        f = new TFloatField(owner);
        break;
    case ftCurrency:
        f = new TCurrencyField(owner);
        break;
    case ftDate:
        f = new TDateField(owner);
        break;
    case ftTime:
        f = new TTimeField(owner);
        break;
    case ftDateTime:
        f = new TDateTimeField(owner);
        break;
    case ftMemo:
        f = new TMemoField(owner);
        break;
    case ftGraphic:
        f = new TGraphicField(owner);
        break;
    default:
        f = new TBlobField(owner);
        break;
    }
    return f;
}

} // namespace

// With no fields, one default field per schema column is created first. Then each calculated or
// lookup field takes the next Calc slot and each data field binds to its column: for schema [ID,
// Name] with fields Name and a calculated Total, Name binds to 2, Total to slot 0, and FCalcCount
// ends at 1.
void TDataSet::BindFields() {
    const TTableSchema& schema = FCursor->Schema();
    FCalcCount = 0;
    if (FFields.empty()) {
        FDefaultFields = true;
        for (const TFieldDesc& d : schema.Fields) {
            TField* f = CreateDefaultField(d, this);
            f->SetFieldName(d.Name);
            // Only string columns pass their size on.
            if (d.Type == ftString) f->FSize = d.Size;
            f->SetRequired(d.Required);
            // Auto-increment columns become read-only fields.
            if (d.Type == ftAutoInc) f->SetReadOnly(true);
            AddField(f);
        }
    }
    for (TField* f : FFields) {
        if (f->Calculated() || f->Lookup()) {
            f->Bind(0, ftUnknown, FCalcCount++);
            continue;
        }
        const int n = schema.FieldIndex(f->FieldName());
        if (n < 0) DatabaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName()));
        const TFieldDesc& d = schema.Fields[size_t(n)];
        if (!FieldFits(f, d.Type))
            DatabaseError(
                QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                    .arg(f->FieldName(), FieldTypeName(f->DataType()), FieldTypeName(d.Type)));
        f->Bind(n + 1, d.Type, -1);
    }
}

void TDataSet::AddField(TField* field) {
    // No state check here; SetDataSet checks that the dataset is closed.
    FFields.push_back(field);
    field->FDataSet = this;
}

void TDataSet::RemoveField(TField* field) {
    FFields.erase(std::remove(FFields.begin(), FFields.end(), field), FFields.end());
    field->FDataSet = nullptr;
    // Open datasets tell their controls the layout changed, except during destruction.
    if (Active() && !ComponentState().Contains(csDestroying)) DataEvent(deLayoutChange, 0);
}

void TDataSet::SetFieldIndex(TField* field, int index) {
    auto it = std::find(FFields.begin(), FFields.end(), field);
    if (it == FFields.end()) return;
    FFields.erase(it);
    // The position is clamped, e.g. index 10 with three other fields puts the field last.
    index = std::clamp(index, 0, int(FFields.size()));
    FFields.insert(FFields.begin() + index, field);
    DataEvent(deLayoutChange, 0);
}

TField* TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // Out-of-range indexes raise EListError with the index in the message.
    return FFields[size_t(index)];
}

// The first field whose name matches without regard to case.
TField* TDataSet::FindField(const String& name) const {
    for (TField* f : FFields)
        if (SameText(f->FieldName(), name)) return f;
    return nullptr;
}

TField* TDataSet::FieldByName(const String& name) const {
    TField* f = FindField(name);
    if (!f) DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

void TDataSet::GetFieldNames(TStrings* list) const {
    list->Clear();
    for (TField* f : FFields)
        list->Add(f->FieldName());
}

// Reports only fields owned by root, so fields owned by another component are left out.
void TDataSet::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const {
    for (TField* f : FFields)
        if (f->Owner() == root) proc(f);
}

bool TDataSet::CanModify() const {
    return FCursor && FCursor->CanModify();
}

TRecordBuffer* TDataSet::CurrentBuffer() const {
    // A temporary buffer installed by WithBuffer (calculation, filtering, Locate) wins over the
    // active record, so field reads inside those handlers see the record being evaluated.
    if (FTempBuffer) return FTempBuffer;
    return ActiveBuffer();
}

TRecordBuffer* TDataSet::ActiveBuffer() const {
    // Null when the window is empty or the index is outside the buffers.
    if (FRecordCount == 0 || FActiveRecord < 0 || FActiveRecord >= int(FBuffers.size()))
        return nullptr;
    return const_cast<TRecordBuffer*>(&FBuffers[size_t(FActiveRecord)]);
}

int TDataSet::RecordSize() const {
    int n = 0;
    // An estimate: a string column counts its size plus one, every other column 8, plus the buffer
    // structure, e.g. String(20) and Integer give 21 + 8 + sizeof(TRecordBuffer).
    if (FCursor)
        for (const TFieldDesc& d : FCursor->Schema().Fields)
            n += d.Type == ftString ? d.Size + 1 : 8;
    return n + int(sizeof(TRecordBuffer));
}

QVariant TDataSet::FieldStored(const TField* field) const {
    const TRecordBuffer* b = CurrentBuffer();
    if (!b) return QVariant();
    if (field->Calculated() || field->Lookup()) {
        // A Calc slot beyond the buffer's list reads as null.
        const int i = field->CalcIndex();
        return i >= 0 && size_t(i) < b->Calc.size() ? b->Calc[size_t(i)] : QVariant();
    }
    const int n = field->FieldNo();
    return n > 0 && size_t(n) <= b->Rec.Values.size() ? b->Rec.Values[size_t(n - 1)] : QVariant();
}

void TDataSet::SetFieldStored(TField* field, const QVariant& stored) {
    const bool calc = field->Calculated() || field->Lookup();
    // Calculated and lookup fields can be written only while calculating or filtering; data fields
    // in edit, insert, set-key or filter state, and read-only fields only in set-key or filter
    // state.
    if (calc) {
        if (FState != dsCalcFields && FState != dsFilter)
            DatabaseError(
                QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayLabel()));
    } else {
        if (FState != dsEdit && FState != dsInsert && FState != dsSetKey && FState != dsFilter)
            DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
        if (field->ReadOnly() && FState != dsSetKey && FState != dsFilter)
            DatabaseError(
                QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayLabel()));
    }
    TRecordBuffer* b = CurrentBuffer();
    if (!b) DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    QVariant* slot = nullptr;
    if (calc) {
        const int i = field->CalcIndex();
        if (i < 0) return;
        // The Calc list grows to FCalcCount on first write.
        if (size_t(i) >= b->Calc.size()) b->Calc.resize(size_t(FCalcCount));
        slot = &b->Calc[size_t(i)];
    } else {
        const int n = field->FieldNo();
        if (n <= 0)
            DatabaseError(QStringLiteral("Field '%1' is not bound").arg(field->FieldName()));
        // The value list grows to the schema's width, so any bound column has a slot.
        if (size_t(n) > b->Rec.Values.size()) b->Rec.Values.resize(FCursor->Schema().Fields.size());
        slot = &b->Rec.Values[size_t(n - 1)];
    }
    // The old value is kept so that a throwing OnValidate, run only in edit and insert states,
    // leaves the record unchanged.
    const QVariant old = *slot;
    *slot = stored;
    if (FState == dsEdit || FState == dsInsert) {
        try {
            field->OnValidate(field);
        } catch (...) {
            *slot = old;
            throw;
        }
    }
    // Writes while calculating or filtering go to a temporary buffer, so they neither mark the
    // record modified nor notify controls.
    if (FState == dsCalcFields || FState == dsFilter) return;
    // The field-change event comes first, marking the record modified and recalculating; OnChange
    // then sees the calculated values.
    DataEvent(deFieldChange, reinterpret_cast<qintptr>(field));
    field->OnChange(field);
}

// Installs a temporary buffer and state for fn; the Restore destructor puts back the previous
// buffer and state even when fn throws, so calls nest. FState is assigned directly, skipping
// SetState's event and its FModified reset.
template <class F> auto TDataSet::WithBuffer(TRecordBuffer* buffer, TDataSetState state, F&& fn) {
    TRecordBuffer* savedBuffer = FTempBuffer;
    const TDataSetState savedState = FState;
    FTempBuffer = buffer;
    FState = state;
    struct Restore {
        TDataSet* ds;
        TRecordBuffer* b;
        TDataSetState s;
        ~Restore() {
            ds->FTempBuffer = b;
            ds->FState = s;
        }
    } restore{this, savedBuffer, savedState};
    return fn();
}

// Wraps WithBuffer for callers that hold a std::function returning int.
int TDataSet::CallWithBuffer(TRecordBuffer* buffer, TDataSetState state,
                             const std::function<int()>& fn) {
    return WithBuffer(buffer, state, fn);
}

// The current record is copied before the old cursor is replaced, since at points into that
// cursor; the new cursor gets the filter again and the same current record.
void TDataSet::ReopenCursor() {
    const TEngineRecord* at = FCursor ? FCursor->CurrentRecord() : nullptr;
    const TEngineRecord keep = at ? *at : TEngineRecord();
    const bool had = at != nullptr;
    std::unique_ptr<TCursor> fresh = CreateCursor();
    FCursor = std::move(fresh);
    FFilterHandle = 0;
    InstallCursorFilter();
    if (had) FCursor->SetCurrent(keep);
}

void TDataSet::CalculateFields(TRecordBuffer& buffer) {
    // Calc is reset to FCalcCount nulls first, so every buffer has the right number of slots even
    // when nothing is calculated.
    buffer.Calc.assign(size_t(FCalcCount), QVariant());
    // FInCalc stops re-entry when OnCalcFields causes another calculation.
    if (FInCalc || (!OnCalcFields && FCalcCount == 0)) return;
    FInCalc = true;
    try {
        WithBuffer(&buffer, dsCalcFields, [&] { OnCalcFields(this); });
    } catch (...) {
        FInCalc = false;
        throw;
    }
    FInCalc = false;
}

void TDataSet::SetState(TDataSetState value) {
    if (FState == value) return;
    FState = value;
    // Every state change clears FModified.
    FModified = false;
    DataEvent(deUpdateState, 0);
}

void TDataSet::DataEvent(TDataEvent event, qintptr info) {
    if (event == deFieldChange) {
        auto* field = reinterpret_cast<TField*>(info);
        if (FState == dsEdit || FState == dsInsert) {
            // A data field change in edit or insert state marks the record modified and, with
            // FAutoCalcFields, recalculates the active buffer; writes to calculated fields do not,
            // which stops a loop.
            FModified = true;
            if (FAutoCalcFields && field && !field->Calculated() &&
                (FCalcCount > 0 || OnCalcFields))
                if (TRecordBuffer* b = ActiveBuffer()) CalculateFields(*b);
        }
    }
    // While controls are disabled, only the events needed to post and to move focus get through;
    // the rest are dropped and EnableControls sends one catch-all change instead.
    if (ControlsDisabled() && event != deUpdateRecord && event != deCheckBrowseMode &&
        event != deFocusControl)
        return;
    // Iterates a copy because a source's handler may detach it.
    for (TDataSource* ds : std::vector<TDataSource*>(FDataSources))
        ds->DataEvent(event, info);
}

void TDataSet::DisableControls() {
    // Only the outermost call records the state, so nested calls compare against the state before
    // the first one.
    if (FDisableCount++ == 0) FDisableState = FState;
}

void TDataSet::EnableControls() {
    if (FDisableCount == 0) return;
    if (--FDisableCount == 0) {
        // On the last EnableControls, links hear of a state change and, when the dataset was open
        // before and still is, of a full data change.
        if (FDisableState != FState) DataEvent(deUpdateState, 0);
        if (FDisableState != dsInactive && FState != dsInactive) DataEvent(deDataSetChange, 0);
    }
}

void TDataSet::UpdateBufferCount() {
    // The window holds as many records as the largest link needs, at least 1: a grid link of 10
    // and an edit link of 1 give 10.
    int wanted = 1;
    for (TDataSource* ds : FDataSources)
        for (TDataLink* l : ds->DataLinks())
            wanted = std::max(wanted, l->FBufferCount);
    if (wanted == FBufferCount) return;
    FBufferCount = wanted;
    // While closed or editing, buffers only grow; refetching would lose the buffer being edited.
    if (!Active() || FState == dsInsert || FState == dsEdit) {
        if (int(FBuffers.size()) < FBufferCount) FBuffers.resize(size_t(FBufferCount));
        return;
    }
    // An open but empty window is simply read again from the start.
    if (FRecordCount == 0) {
        FBuffers.assign(size_t(FBufferCount), TRecordBuffer());
        ReadFirstPage();
        return;
    }
    const TEngineRecord center = FBuffers[size_t(FActiveRecord)].Rec;
    // The current record keeps its position where it fits, e.g. active 7 with the window shrinking
    // to 5 becomes position 4.
    const int index = std::min(FActiveRecord, FBufferCount - 1);
    // The current record stays current: so do its beginning and end marks.
    const bool bof = FBof, eof = FEof;
    FBuffers.assign(size_t(FBufferCount), TRecordBuffer());
    FillWindowAround(center, index);
    FBof = bof;
    FEof = eof;
}

// ---- Window of records --------------------------------------------------------

void TDataSet::ClearWindow() {
    FRecordCount = 0;
    FActiveRecord = 0;
    for (TRecordBuffer& b : FBuffers)
        b = TRecordBuffer();
}

void TDataSet::ReadFirstPage() {
    if (int(FBuffers.size()) < FBufferCount) FBuffers.resize(size_t(FBufferCount));
    // Fetch with no record and forward direction reads the first FBufferCount records.
    std::vector<TEngineRecord> rows = FCursor->Fetch(nullptr, true, FBufferCount);
    ClearWindow();
    for (TEngineRecord& r : rows) {
        TRecordBuffer& b = FBuffers[size_t(FRecordCount++)];
        b.Rec = std::move(r);
        CalculateFields(b);
    }
    FActiveRecord = 0;
    FBof = true;
    // The first page always starts at the beginning; it is also at the end only when empty.
    FEof = FRecordCount == 0;
    UpdateCursorPos();
}

// Puts center at position index: up to index records before it (only on bidirectional cursors),
// then the rest after. If the end comes too soon and the before side was full, more records before
// fill the window: with 5 buffers, index 2 and center second to last, before gives 2, after 1, one
// more before is fetched and center sits at 3.
void TDataSet::FillWindowAround(const TEngineRecord& center, int index) {
    if (int(FBuffers.size()) < FBufferCount) FBuffers.resize(size_t(FBufferCount));
    index = std::clamp(index, 0, FBufferCount - 1);
    std::vector<TEngineRecord> before = index > 0 && FCursor->Bidirectional()
                                            ? FCursor->Fetch(&center, false, index)
                                            : std::vector<TEngineRecord>();
    std::vector<TEngineRecord> after =
        FCursor->Fetch(&center, true, FBufferCount - 1 - int(before.size()));
    const int missing = FBufferCount - 1 - int(before.size()) - int(after.size());
    if (missing > 0 && int(before.size()) == index && FCursor->Bidirectional()) {
        std::vector<TEngineRecord> more =
            FCursor->Fetch(before.empty() ? &center : &before.back(), false, missing);
        before.insert(before.end(), more.begin(), more.end());
    }
    ClearWindow();
    // Records before the center arrive nearest first, so they are copied in reverse.
    for (auto it = before.rbegin(); it != before.rend(); ++it)
        FBuffers[size_t(FRecordCount++)].Rec = *it;
    FActiveRecord = FRecordCount;
    FBuffers[size_t(FRecordCount++)].Rec = center;
    for (TEngineRecord& r : after)
        FBuffers[size_t(FRecordCount++)].Rec = std::move(r);
    for (int i = 0; i < FRecordCount; ++i)
        CalculateFields(FBuffers[size_t(i)]);
    // The caller does not know whether the window touches either end, so both flags clear; callers
    // that do know restore them.
    FBof = FEof = false;
    UpdateCursorPos();
}

// Centres on the record itself when its bookmark still resolves, else on the next record after it,
// else the one before; with none left the window is empty with both flags set.
void TDataSet::PositionNear(const TEngineRecord& record, int index) {
    TEngineRecord visible;
    if (FCursor->FetchBookmark(record.Bookmark, visible)) {
        FillWindowAround(visible, index);
        return;
    }
    std::vector<TEngineRecord> r = FCursor->Fetch(&record, true, 1);
    if (r.empty() && FCursor->Bidirectional()) r = FCursor->Fetch(&record, false, 1);
    if (r.empty()) {
        ClearWindow();
        FBof = FEof = true;
        return;
    }
    FillWindowAround(r[0], index);
}

void TDataSet::UpdateCursorPos() {
    // The cursor follows the active record, except an inserted buffer that the engine does not
    // hold yet.
    if (FCursor && FRecordCount > 0 && FActiveRecord < FRecordCount &&
        !FBuffers[size_t(FActiveRecord)].Inserted)
        FCursor->SetCurrent(FBuffers[size_t(FActiveRecord)].Rec);
}

void TDataSet::SetActiveRecord(int value) {
    // Positions 0 to FRecordCount - 1 are accepted, and 0 also when the window is empty; anything
    // else is ignored.
    if (value >= 0 && value < std::max(FRecordCount, 1)) FActiveRecord = value;
}

void TDataSet::DoAfterScroll() {
    AfterScroll(this);
}

void TDataSet::First() {
    // A pending edit is posted or cancelled before the window moves.
    CheckBrowseMode();
    BeforeScroll(this);
    ReadFirstPage();
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

void TDataSet::Last() {
    CheckBrowseMode();
    if (!FCursor->Bidirectional())
        DatabaseError(QStringLiteral("Operation not applicable to a unidirectional dataset"));
    BeforeScroll(this);
    // Reads the last records backwards and stores them in reverse, so the last record is active
    // and EOF is set.
    std::vector<TEngineRecord> rows = FCursor->Fetch(nullptr, false, FBufferCount);
    ClearWindow();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        TRecordBuffer& b = FBuffers[size_t(FRecordCount++)];
        b.Rec = *it;
        CalculateFields(b);
    }
    FActiveRecord = std::max(FRecordCount - 1, 0);
    FEof = true;
    FBof = FRecordCount == 0;
    UpdateCursorPos();
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

// Moves within the window first, then fetches past its edge, rotating buffers and counting the
// shift for links. Returns the signed count actually moved: 3 records, active 1, MoveBy(3) steps
// to 2, then fetches 2 records after the last; if only 1 comes back, EOF is set and 2 is returned.
int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    if (distance == 0) return 0;
    if (distance < 0 && !FCursor->Bidirectional())
        DatabaseError(QStringLiteral("Operation not applicable to a unidirectional dataset"));
    BeforeScroll(this);
    int moved = 0, scroll = 0;
    const bool forward = distance > 0;
    int left = std::abs(distance);
    // Leaving an edge clears the flag for the opposite end, unless the move starts at the far edge
    // already.
    if (forward ? !FEof : !FBof) {
        if (forward)
            FBof = false;
        else
            FEof = false;
    }
    while (left > 0 && FRecordCount > 0) {
        if (forward && FActiveRecord < FRecordCount - 1) {
            ++FActiveRecord;
            --left;
            ++moved;
            continue;
        }
        if (!forward && FActiveRecord > 0) {
            --FActiveRecord;
            --left;
            ++moved;
            continue;
        }
        // At a flagged end there is nothing more to fetch.
        if (forward ? FEof : FBof) break;
        const int want = std::min(left, FBufferCount);
        const TEngineRecord from = FBuffers[size_t(forward ? FRecordCount - 1 : 0)].Rec;
        std::vector<TEngineRecord> rows = FCursor->Fetch(&from, forward, want);
        for (TEngineRecord& r : rows) {
            if (forward) {
                if (FRecordCount < FBufferCount) {
                    ++FRecordCount;
                } else {
                    // A full window drops its first record to make room at the end; scroll counts
                    // the shift links apply.
                    std::rotate(FBuffers.begin(), FBuffers.begin() + 1,
                                FBuffers.begin() + FRecordCount);
                    ++scroll;
                }
                FActiveRecord = FRecordCount - 1;
            } else {
                if (FRecordCount < FBufferCount)
                    ++FRecordCount;
                else
                    --scroll;
                // Moving backwards rotates the last slot, either unused or the dropped record, to
                // the front; scroll goes negative.
                std::rotate(FBuffers.begin(), FBuffers.begin() + FRecordCount - 1,
                            FBuffers.begin() + FRecordCount);
                FActiveRecord = 0;
            }
            TRecordBuffer& b = FBuffers[size_t(FActiveRecord)];
            // The buffer is reset so no Inserted flag or Calc value from its earlier record
            // remains.
            b = TRecordBuffer();
            b.Rec = std::move(r);
            CalculateFields(b);
            --left;
            ++moved;
        }
        // A short fetch means the cursor reached its end in that direction.
        if (int(rows.size()) < want) {
            (forward ? FEof : FBof) = true;
            break;
        }
    }
    if (FRecordCount == 0) FBof = FEof = true;
    UpdateCursorPos();
    // info carries the window's shift, positive forward and negative backward, and 0 when only the
    // active position changed.
    if (moved) DataEvent(deDataSetScroll, scroll);
    DoAfterScroll();
    return forward ? moved : -moved;
}

qint64 TDataSet::RecordCount() {
    CheckActive();
    // Counts the cursor's records, not the window.
    return FCursor->RecordCount();
}

void TDataSet::Resync(TResyncModes mode) {
    CheckActive();
    TEngineRecord current;
    // When the current record cannot be read again, rmExact raises an error; otherwise the window
    // goes near where that record was, or to the first page. rmCenter uses position (FBufferCount
    // - 1) / 2, e.g. 4 for 10 buffers.
    if (!FCursor->GetCurrent(current)) {
        if (mode.Contains(rmExact))
            DatabaseError(QStringLiteral("Record not found or changed by another user"));
        if (const TEngineRecord* at = FCursor->CurrentRecord())
            PositionNear(*at, mode.Contains(rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord);
        else
            ReadFirstPage();
    } else {
        // A current record that still reads is kept at the same window position unless rmCenter
        // asks for the middle.
        FillWindowAround(current, mode.Contains(rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord);
    }
    DataEvent(deDataSetChange, 0);
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    UpdateCursorPos();
    // When the same record stays current, so do its beginning and end marks
    // (a grid's thumb stays at the top on the first record).
    const bool bof = FBof, eof = FEof;
    const bool hadRecord = FRecordCount > 0;
    // The bookmark shows afterwards whether the same record is still current.
    const qint64 current = hadRecord ? FBuffers[size_t(FActiveRecord)].Rec.Bookmark : 0;
    InternalRefresh();
    Resync({});
    if (hadRecord && FRecordCount > 0 && FBuffers[size_t(FActiveRecord)].Rec.Bookmark == current) {
        FBof = bof;
        FEof = eof;
    }
}

// ---- Editing ------------------------------------------------------------------

void TDataSet::Edit() {
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) return;
    // Editing an empty dataset starts an insert instead.
    if (FRecordCount == 0) {
        Insert();
        return;
    }
    if (!CanModify()) DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    CheckBrowseMode();
    BeforeEdit(this);
    UpdateCursorPos();
    TEngineRecord fresh;
    // The record is read again so the edit starts from its latest stored values; the copy in
    // FEditOriginal serves Post's Modify and Cancel.
    if (!FCursor->GetCurrent(fresh))
        DatabaseError(QStringLiteral("Record not found or changed by another user"));
    TRecordBuffer& b = FBuffers[size_t(FActiveRecord)];
    b.Rec = fresh;
    CalculateFields(b);
    FEditOriginal = b;
    // The state changes after the buffer is refreshed, so links entering edit state see the new
    // values.
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    AfterEdit(this);
}

void TDataSet::Insert() {
    CheckActive();
    CheckBrowseMode();
    if (!CanModify()) DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    BeforeInsert(this);
    BeforeScroll(this);
    // The current record is remembered so Cancel can return to it.
    FHasInsertReturn = FRecordCount > 0;
    if (FHasInsertReturn) FInsertReturn = FBuffers[size_t(FActiveRecord)].Rec;
    if (FRecordCount == 0) {
        FActiveRecord = 0;
        FRecordCount = 1;
    } else if (FRecordCount < FBufferCount) {
        // The new slot opens at the active position: with room, the unused slot at FRecordCount
        // rotates in and later records move down, e.g. [A, B, C] of 5 with active 1 becomes [A,
        // new, B, C]. In a full window the last record is rotated in and overwritten.
        std::rotate(FBuffers.begin() + FActiveRecord, FBuffers.begin() + FRecordCount,
                    FBuffers.begin() + FRecordCount + 1);
        ++FRecordCount;
    } else {
        std::rotate(FBuffers.begin() + FActiveRecord, FBuffers.begin() + FRecordCount - 1,
                    FBuffers.begin() + FRecordCount);
    }
    TRecordBuffer& b = FBuffers[size_t(FActiveRecord)];
    b = TRecordBuffer();
    // Inserted marks a buffer the engine does not hold; UpdateCursorPos and GetBookmark skip it.
    b.Inserted = true;
    b.Rec.Values.resize(FCursor->Schema().Fields.size());
    b.Calc.resize(size_t(FCalcCount));
    SetState(dsInsert);
    try {
        // OnNewRecord may fill defaults; if it throws, the insert is cancelled and the exception
        // propagates.
        OnNewRecord(this);
    } catch (...) {
        Cancel();
        throw;
    }
    // Defaults alone do not count as a change, so CheckBrowseMode cancels an insert nobody typed
    // into.
    FModified = false;
    CalculateFields(b);
    DataEvent(deDataSetChange, 0);
    AfterInsert(this);
    DoAfterScroll();
}

void TDataSet::Append() {
    CheckActive();
    CheckBrowseMode();
    if (!CanModify()) DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    BeforeInsert(this);
    BeforeScroll(this);
    FHasInsertReturn = FRecordCount > 0;
    if (FHasInsertReturn) FInsertReturn = FBuffers[size_t(FActiveRecord)].Rec;
    // The window shows the last FBufferCount - 1 records and then the new blank record; a
    // unidirectional cursor shows only the new record.
    std::vector<TEngineRecord> rows = FCursor->Bidirectional()
                                          ? FCursor->Fetch(nullptr, false, FBufferCount - 1)
                                          : std::vector<TEngineRecord>();
    ClearWindow();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        TRecordBuffer& b = FBuffers[size_t(FRecordCount++)];
        b.Rec = *it;
        CalculateFields(b);
    }
    // The new record goes after the fetched ones, so it is active and EOF is set.
    FActiveRecord = FRecordCount++;
    TRecordBuffer& b = FBuffers[size_t(FActiveRecord)];
    b = TRecordBuffer();
    b.Inserted = true;
    b.Rec.Values.resize(FCursor->Schema().Fields.size());
    b.Calc.resize(size_t(FCalcCount));
    FEof = true;
    FBof = false;
    SetState(dsInsert);
    try {
        OnNewRecord(this);
    } catch (...) {
        Cancel();
        throw;
    }
    FModified = false;
    CalculateFields(b);
    DataEvent(deDataSetChange, 0);
    AfterInsert(this);
    DoAfterScroll();
}

void TDataSet::CheckFieldsForPost() {
    for (TField* f : FFields)
        if (!f->Calculated()) f->Validate();
}

void TDataSet::Post() {
    CheckActive();
    // In set-key state, Post only returns to browse.
    if (FState == dsSetKey) {
        SetState(dsBrowse);
        return;
    }
    if (FState != dsEdit && FState != dsInsert) return;
    // Controls first push pending text into fields; BeforePost and validation can still throw
    // before the engine is touched.
    UpdateRecord();
    DataEvent(deCheckBrowseMode, 0);
    BeforePost(this);
    CheckFieldsForPost();
    TRecordBuffer& b = FBuffers[size_t(FActiveRecord)];
    // Insert stores the values; Modify takes the record as Edit read it and the new values. Both
    // return the record as stored.
    const TEngineRecord stored = FState == dsInsert
                                     ? FCursor->Insert(b.Rec.Values)
                                     : FCursor->Modify(FEditOriginal.Rec, b.Rec.Values);
    FHasInsertReturn = false;
    b.Inserted = false;
    b.Rec = stored;
    SetState(dsBrowse);
    FCursor->SetCurrent(stored);
    // Storing can move the record in the cursor's order, so the window is rebuilt around it at the
    // same position.
    PositionNear(stored, FActiveRecord);
    DataEvent(deDataSetChange, 0);
    AfterPost(this);
}

void TDataSet::Cancel() {
    CheckActive();
    if (FState == dsSetKey) {
        SetState(dsBrowse);
        return;
    }
    if (FState != dsEdit && FState != dsInsert) return;
    DataEvent(deCheckBrowseMode, 0);
    BeforeCancel(this);
    const bool inserting = FState == dsInsert;
    SetState(dsBrowse);
    // Cancelling an insert drops the blank buffer by rebuilding the window around the record that
    // was current before it, or from the first page.
    if (inserting) {
        if (FHasInsertReturn)
            PositionNear(FInsertReturn, FActiveRecord);
        else
            ReadFirstPage();
        FHasInsertReturn = false;
    } else {
        // Cancelling an edit restores the buffer saved by Edit.
        FBuffers[size_t(FActiveRecord)] = FEditOriginal;
    }
    FModified = false;
    DataEvent(deDataSetChange, 0);
    AfterCancel(this);
}

void TDataSet::Delete() {
    CheckActive();
    // Deleting a record being inserted just cancels it.
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (FRecordCount == 0)
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!CanModify()) DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    DataEvent(deCheckBrowseMode, 0);
    BeforeDelete(this);
    BeforeScroll(this);
    // During an edit the record as Edit read it is deleted, not the edited buffer.
    const TEngineRecord original =
        FState == dsEdit ? FEditOriginal.Rec : FBuffers[size_t(FActiveRecord)].Rec;
    FCursor->Delete(original);
    SetState(dsBrowse);
    // The window moves to the record after the deleted one, or the one before when none follows.
    PositionNear(original, FActiveRecord);
    DataEvent(deDataSetChange, 0);
    AfterDelete(this);
    DoAfterScroll();
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    switch (FState) {
    case dsEdit:
    case dsInsert:
        UpdateRecord();
        // A pending edit is posted when changed and cancelled otherwise, which discards an
        // untouched insert.
        if (FModified)
            Post();
        else
            Cancel();
        break;
    case dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

void TDataSet::UpdateRecord() {
    if (FState != dsEdit && FState != dsInsert && FState != dsSetKey)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::ClearFields() {
    if (FState != dsEdit && FState != dsInsert)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    for (TField* f : FFields)
        if (!f->Calculated() && !f->ReadOnly()) f->Clear();
}

// ---- Bookmarks ----------------------------------------------------------------

TBookmark TDataSet::GetBookmark() {
    const TRecordBuffer* b = ActiveBuffer();
    // No bookmark when closed, on an empty window, or on a record not yet posted.
    if (!Active() || !b || b->Inserted) return nullptr;
    auto data = std::make_shared<TBookmarkData>();
    data->Value = b->Rec.Bookmark;
    data->Record = b->Rec;
    return data;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    if (!bookmark) return;
    CheckBrowseMode();
    BeforeScroll(this);
    TEngineRecord rec;
    if (!FCursor->FetchBookmark(bookmark->Value, rec))
        DatabaseError(QStringLiteral("Record not found"));
    // The bookmarked record is placed in the middle of the window.
    FillWindowAround(rec, (FBufferCount - 1) / 2);
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) {
    TEngineRecord rec;
    return bookmark && Active() && FCursor->FetchBookmark(bookmark->Value, rec);
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    // Null bookmarks compare equal to each other and before any other bookmark.
    if (!a || !b) return a == b ? 0 : (!a ? -1 : 1);
    // A table cursor compares by its own record order; other cursors compare bookmark values.
    if (auto* t = dynamic_cast<TTableCursor*>(FCursor.get())) {
        const int c = t->CompareRecords(a->Record, b->Record);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return a->Value < b->Value ? -1 : (a->Value > b->Value ? 1 : 0);
}

// ---- Locate and filters -------------------------------------------------------

bool TDataSet::Locate(const String& keyFields, const QVariant& keyValues, TLocateOptions options) {
    CheckBrowseMode();
    // Field names are separated by semicolons, e.g. "Last;First" with keyValues a list of two
    // values; a single field takes keyValues as it is.
    std::vector<TField*> fields;
    for (const String& name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        fields.push_back(FieldByName(name.trimmed()));
    QVariantList values;
    if (fields.size() == 1)
        values << keyValues;
    else
        values = keyValues.toList();
    if (fields.empty() || size_t(values.size()) != fields.size())
        DatabaseError(
            QStringLiteral("Locate needs one value for each of the fields '%1'").arg(keyFields));

    // Values in the form each field compares them.
    std::vector<QVariant> wanted;
    for (size_t i = 0; i < fields.size(); ++i) {
        TField* f = fields[i];
        // String and memo fields, and every field when any option is set, compare as text; other
        // values go through the field's Convert, which can throw before the search starts.
        const bool text = f->DataType() == ftString || f->DataType() == ftMemo || !options.Empty();
        wanted.push_back(IsNullV(values[int(i)]) ? QVariant()
                         : text                  ? QVariant(values[int(i)].toString())
                                                 : f->Convert(values[int(i)]));
    }
    auto matches = [&](TRecordBuffer& buffer) {
        return WithBuffer(&buffer, dsFilter, [&] {
            for (size_t i = 0; i < fields.size(); ++i) {
                TField* f = fields[i];
                if (IsNullV(wanted[i])) {
                    if (!f->IsNull()) return false;
                    continue;
                }
                if (f->IsNull()) return false;
                // Null sought values match only null fields; other non-text values compare stored
                // values with CompareValues.
                if (wanted[i].typeId() == QMetaType::QString &&
                    (f->DataType() == ftString || f->DataType() == ftMemo || !options.Empty())) {
                    const String v = wanted[i].toString();
                    String s = f->AsString();
                    // A partial key compares only as many characters as were sought, so "Sm"
                    // matches "Smith".
                    if (options.Contains(loPartialKey)) s = s.left(v.size());
                    const int c = options.Contains(loCaseInsensitive) ? AnsiCompareText(v, s)
                                                                      : AnsiCompareStr(v, s);
                    if (c != 0) return false;
                } else if (CompareValues(f->GetStored(), wanted[i], false) != 0) {
                    return false;
                }
            }
            return true;
        });
    };
    // Scans from the start, 64 records then 256 at a time after the last one; each record gets its
    // calculated fields first, and the first match is centred in the window.
    std::vector<TEngineRecord> page = FCursor->Fetch(nullptr, true, 64);
    while (!page.empty()) {
        for (TEngineRecord& r : page) {
            TRecordBuffer tmp;
            tmp.Rec = r;
            CalculateFields(tmp);
            if (matches(tmp)) {
                BeforeScroll(this);
                FillWindowAround(r, (FBufferCount - 1) / 2);
                DataEvent(deDataSetChange, 0);
                DoAfterScroll();
                return true;
            }
        }
        const TEngineRecord last = page.back();
        page = FCursor->Fetch(&last, true, 256);
    }
    // Without a match the window stays as it was and no scroll events fire.
    return false;
}

void TDataSet::SetFilter(const String& value) {
    if (value == FFilterText) return;
    // Parsing first means a malformed expression throws before anything changes.
    if (Active() && FFiltered && !value.trimmed().isEmpty())
        ParseFilterExpression(value); // a malformed expression changes nothing
    FFilterText = value;
    // A new filter on an active filtered dataset takes effect at once and moves to the first
    // record.
    if (Active() && FFiltered) {
        CheckBrowseMode();
        InstallCursorFilter();
        First();
    }
}

void TDataSet::SetFiltered(bool value) {
    if (value == FFiltered) return;
    if (Active() && value && !FFilterText.trimmed().isEmpty()) ParseFilterExpression(FFilterText);
    FFiltered = value;
    if (Active()) {
        CheckBrowseMode();
        InstallCursorFilter();
        First();
    }
}

void TDataSet::InstallCursorFilter() {
    if (!FCursor) return;
    // Any earlier filter is dropped first, so at most one is installed.
    if (FFilterHandle) {
        FCursor->DropFilter(FFilterHandle);
        FFilterHandle = 0;
    }
    if (!FFiltered) return;
    // The parsed expression is shared with the callback, which outlives this call.
    auto expression = std::make_shared<TFilterExpression>(ParseFilterExpression(FFilterText));
    // For each record the callback builds a temporary buffer with calculated fields and, in
    // dsFilter state, tests the expression and then OnFilterRecord; an empty expression leaves
    // only the event to decide.
    FFilterHandle =
        FCursor->AddFilter(this, 0, [this, expression](void*, const TEngineRecord& rec, qint64) {
            TRecordBuffer tmp;
            tmp.Rec = rec;
            CalculateFields(tmp);
            return int(WithBuffer(&tmp, dsFilter, [&] {
                if (!expression->Empty() && !expression->Evaluate(this)) return false;
                bool accept = true;
                OnFilterRecord(this, accept);
                return accept;
            }));
        });
    FCursor->ActivateFilter(FFilterHandle, true);
}

// ---- TDataLink ----------------------------------------------------------------

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
    // A destroyed link leaves its source's list.
    SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* value) {
    if (value == FDataSource) return;
    // RemoveDataLink and AddDataLink set FDataSource.
    if (FDataSource) FDataSource->RemoveDataLink(this);
    if (value) value->AddDataLink(this);
}

TDataSet* TDataLink::DataSet() const {
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool value) {
    if (FReadOnly == value) return;
    FReadOnly = value;
    UpdateState();
}

void TDataLink::SetBufferCount(int value) {
    // A link shows at least one record.
    value = std::max(value, 1);
    if (FBufferCount == value) return;
    FBufferCount = value;
    if (FActive) {
        // An active link makes the dataset resize its window and recomputes its own range.
        DataSet()->UpdateBufferCount();
        UpdateRange();
    }
}

int TDataLink::ActiveRecord() const {
    // In set-key state a link sees a single record at position 0.
    if (!FActive || FDataSource->State() == dsSetKey) return 0;
    return DataSet()->ActiveRecord() - FFirstRecord;
}

void TDataLink::SetActiveRecord(int value) {
    // Position values are relative to the link's first record; in set-key state nothing moves.
    if (FActive && FDataSource->State() != dsSetKey)
        DataSet()->SetActiveRecord(value + FFirstRecord);
}

int TDataLink::RecordCount() const {
    if (!FActive) return 0;
    if (FDataSource->State() == dsSetKey) return 1;
    // The records visible to the link: those in the dataset's window from FFirstRecord on, clamped
    // to 0 through FBufferCount.
    return std::clamp(DataSet()->WindowRecordCount() - FFirstRecord, 0, FBufferCount);
}

bool TDataLink::Edit() {
    // The edit goes through the source, which starts it only when AutoEdit allows; the result is
    // whether the state events put the link into editing.
    if (!FReadOnly && FDataSource) FDataSource->Edit();
    return FEditing;
}

void TDataLink::UpdateRecord() {
    // FUpdating stops RecordChanged while UpdateData writes, so a control is not reloaded by its
    // own change.
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

// Scrolls as little as keeps the active record in range: 3 buffers, first 0, active 4 gives first
// 2. Then first is capped so the link shows a full window when the dataset holds one, e.g. a
// window of 5 records caps it at 2.
void TDataLink::UpdateRange() {
    TDataSet* ds = DataSet();
    if (!ds) return;
    const int active = ds->ActiveRecord();
    int first = FFirstRecord;
    if (active > first + FBufferCount - 1) first = active - FBufferCount + 1;
    if (active < first) first = active;
    // Show a full window when the dataset holds one.
    first = std::min(first, std::max(ds->WindowRecordCount() - FBufferCount, 0));
    FFirstRecord = std::max(first, 0);
}

void TDataLink::UpdateState() {
    const bool active = FDataSource && FDataSource->State() != dsInactive;
    SetActive(active);
    const TDataSetState s = FDataSource ? FDataSource->State() : dsInactive;
    // Editing needs an active link that is not read-only and a state of edit, insert or set key.
    SetEditing(active && !FReadOnly && (s == dsEdit || s == dsInsert || s == dsSetKey));
}

void TDataLink::SetActive(bool value) {
    if (FActive == value) return;
    FActive = value;
    if (value) {
        DataSet()->UpdateBufferCount();
        UpdateRange();
    } else {
        // An inactive link starts again at the top.
        FFirstRecord = 0;
    }
    ActiveChanged();
}

void TDataLink::SetEditing(bool value) {
    if (FEditing == value) return;
    FEditing = value;
    EditingChanged();
}

void TDataLink::DataEvent(TDataEvent event, qintptr info) {
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive) return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(info));
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
        int count = 0;
        if (FDataSource->State() != dsSetKey) {
            const int before = FFirstRecord;
            // The dataset's buffers shifted by info, so FFirstRecord shifts back to keep the same
            // records before UpdateRange. count is the shift the control sees: info 1, first 0,
            // range unchanged gives 1.
            if (event == deDataSetScroll) FFirstRecord = std::max(FFirstRecord - int(info), 0);
            UpdateRange();
            // Records moved up by the dataset's scroll and by the link's own shift.
            count = event == deDataSetScroll ? int(info) + FFirstRecord - before : 0;
        }
        if (event == deDataSetChange)
            DataSetChanged();
        else if (event == deDataSetScroll)
            DataSetScrolled(count);
        else
            LayoutChanged();
        break;
    }
    case deUpdateRecord:
        // The dataset asks controls to push pending text into their fields.
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(reinterpret_cast<TField**>(info));
        break;
    default:
        break;
    }
}

// ---- TFieldDataLink -----------------------------------------------------------

TFieldDataLink::TFieldDataLink() = default;

void TFieldDataLink::SetFieldName(const String& value) {
    if (FFieldName == value) return;
    FFieldName = value;
    UpdateField();
}

bool TFieldDataLink::CanModify() const {
    return !ReadOnly() && FField && FField->CanModify();
}

void TFieldDataLink::Reset() {
    RecordChanged(nullptr);
}

void TFieldDataLink::SetField(TField* value) {
    if (FField == value) return;
    FField = value;
    EditingChanged();
    RecordChanged(nullptr);
}

void TFieldDataLink::UpdateField() {
    // The field is looked up by name only while active; FieldByName throws when no field has that
    // name.
    SetField(Active() && !FFieldName.isEmpty() ? DataSet()->FieldByName(FFieldName) : nullptr);
}

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() {
    // The field counts as editing only when the link is editing and the field can be modified; any
    // change resets FModified.
    const bool editing = TDataLink::Editing() && CanModify();
    if (editing == FFieldEditing) return;
    FFieldEditing = editing;
    FModified = false;
    OnEditingChange(this);
}

void TFieldDataLink::FocusControl(TField** field) {
    // Only the link bound to the requested field and holding a control takes focus; clearing the
    // pointer makes later links ignore the request.
    if (field && *field && *field == FField && FControl) {
        *field = nullptr;
        OnFocusRequest(this);
    }
}

void TFieldDataLink::LayoutChanged() {
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField* field) {
    // A null field means the whole record changed.
    if (!field || field == FField) {
        FModified = false;
        OnDataChange(this);
    }
}

void TFieldDataLink::UpdateData() {
    // OnUpdateData runs only when the control marked its value modified.
    if (FModified) {
        if (FField) OnUpdateData(this);
        FModified = false;
    }
}

// ---- TDataSource --------------------------------------------------------------

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {
    PublishEvent("OnDataChange", OnDataChange);
    PublishEvent("OnStateChange", OnStateChange);
    PublishEvent("OnUpdateData", OnUpdateData);
}

TDataSource::~TDataSource() {
    // Each link's SetDataSource removes it from the back of the list, so the loop ends.
    Destroying();
    while (!FDataLinks.empty())
        FDataLinks.back()->SetDataSource(nullptr);
    SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* value) {
    if (value == FDataSet) return;
    if (FDataSet) {
        // Leaving the old dataset: out of its list, free notifications removed both ways, and its
        // window resized without this source's links.
        auto& list = FDataSet->FDataSources;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        FDataSet->RemoveFreeNotification(this);
        RemoveFreeNotification(FDataSet);
        FDataSet->UpdateBufferCount();
    }
    FDataSet = value;
    if (value) {
        value->FDataSources.push_back(this);
        value->FreeNotification(this);
        value->UpdateBufferCount();
    }
    // The source's state follows the new dataset, or goes inactive.
    UpdateState();
}

void TDataSource::SetEnabled(bool value) {
    FEnabled = value;
    UpdateState();
}

void TDataSource::Edit() {
    // AutoEdit starts an edit only from browse state.
    if (FAutoEdit && FDataSet && FState == dsBrowse) FDataSet->Edit();
}

// Follows each dataset's MasterSource property through the Qt property system; a dataset without
// one ends the chain, as does a source that is its own master.
bool TDataSource::IsLinkedTo(TDataSet* dataSet) const {
    // A master source links datasets into a chain: follow it.
    for (const TDataSource* s = this; s && s->FDataSet;) {
        if (s->FDataSet == dataSet) return true;
        const TDataSource* next = nullptr;
        if (QObject* p = s->FDataSet->property("MasterSource").value<QObject*>())
            next = qobject_cast<const TDataSource*>(p);
        if (next == s) break;
        s = next;
    }
    return false;
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // A freed dataset is detached so no dangling pointer stays.
    if (operation == opRemove && component == FDataSet) SetDataSet(nullptr);
}

void TDataSource::AddDataLink(TDataLink* link) {
    FDataLinks.push_back(link);
    link->FDataSource = this;
    // A new link may need a larger window.
    if (FDataSet) FDataSet->UpdateBufferCount();
    link->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* link) {
    link->FDataSource = nullptr;
    FDataLinks.erase(std::remove(FDataLinks.begin(), FDataLinks.end(), link), FDataLinks.end());
    // With FDataSource cleared, UpdateState deactivates the link.
    link->UpdateState();
    if (FDataSet) FDataSet->UpdateBufferCount();
}

void TDataSource::NotifyDataLinks(TDataEvent event, qintptr info) {
    // Iterates a copy and skips links that an earlier link's handler removed.
    for (TDataLink* l : std::vector<TDataLink*>(FDataLinks))
        if (std::find(FDataLinks.begin(), FDataLinks.end(), l) != FDataLinks.end())
            l->DataEvent(event, info);
}

void TDataSource::DataEvent(TDataEvent event, qintptr info) {
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    // An inactive source passes nothing on except state updates.
    if (FState == dsInactive) return;
    NotifyDataLinks(event, info);
    switch (event) {
    case deFieldChange:
        // Field changes pass the field; record, dataset, scroll and layout changes pass null.
        OnDataChange(this, reinterpret_cast<TField*>(info));
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        OnUpdateData(this);
        break;
    default:
        break;
    }
}

void TDataSource::UpdateState() {
    // A disabled source reports inactive whatever the dataset's state.
    SetState(FEnabled && FDataSet ? FDataSet->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState value) {
    if (FState == value) return;
    FState = value;
    // Links update before OnStateChange runs.
    NotifyDataLinks(deUpdateState, 0);
    OnStateChange(this);
}
