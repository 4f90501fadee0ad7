// Fields: the values of a record as the dataset's fields present them, their
// texts and conversions, one class per field type.
#include "DBInternal.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace DBEngine;
using DBDetail::IsNullV;

namespace {

// Numbers as the display and edit texts show them.
String FormatFixed(double value, int decimals, bool thousands) {
    // The digits are built from the absolute value and the sign is added last. For example,
    // 1234567.5 with 2 decimals and thousands gives "1234567.50", and separators inserted at 4 and
    // then at 1 give "1,234,567.50" when the separators are ',' and '.'.
    String digits = QString::number(std::fabs(value), 'f', decimals);
    if (thousands) {
        const int dot = digits.indexOf(QLatin1Char('.'));
        int intEnd = dot < 0 ? int(digits.size()) : dot;
        // Inserting from the right keeps the positions still to be used valid.
        for (int i = intEnd - 3; i > 0; i -= 3)
            digits.insert(i, FormatSettings().ThousandSeparator);
    }
    digits.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    return (value < 0 ? QStringLiteral("-") : String()) + digits;
}

String FormatCurrency(double value) {
    const TFormatSettings& fs = FormatSettings();
    const String amount = FormatFixed(std::fabs(value), fs.CurrencyDecimals, true);
    // Negative amounts show in parentheses: -1234.5 with the currency string "$" and 2 decimals
    // gives "($1,234.50)".
    if (value < 0) return QLatin1Char('(') + fs.CurrencyString + amount + QLatin1Char(')');
    return fs.CurrencyString + amount;
}

// A small subset of the classic numeric format strings: '0' and '#' digit
// places, ',' for thousands, '.' for decimals, and literal text around them.
String FormatFloat(const String& format, double value) {
    if (format.isEmpty()) return FloatToStr(value);
    int first = -1, last = -1;
    // The digit pattern runs from the first to the last of '0', '#', ',' and '.'; text before and
    // after it is kept as it is, and a format with none of these characters is returned unchanged.
    for (int i = 0; i < format.size(); ++i)
        if (QStringLiteral("0#,.").contains(format[i])) {
            if (first < 0) first = i;
            last = i;
        }
    if (first < 0) return format;
    const String pattern = format.mid(first, last - first + 1);
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const String frac = dot < 0 ? String() : pattern.mid(dot + 1);
    // decimals counts every place after '.', and required counts only the '0' places among them.
    const int decimals = int(frac.size());
    const int required = int(frac.count(QLatin1Char('0')));
    String text = FormatFixed(value, decimals, pattern.contains(QLatin1Char(',')));
    // Optional decimals ('#') drop their trailing zeros.
    if (decimals > required) {
        const QChar sep = FormatSettings().DecimalSeparator;
        const int at = text.indexOf(sep);
        int keep = int(text.size());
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
    PublishEvent("OnChange", OnChange);
    PublishEvent("OnGetText", OnGetText);
    PublishEvent("OnSetText", OnSetText);
    PublishEvent("OnValidate", OnValidate);
}

TField::~TField() {
    // The field leaves its dataset's field list when destroyed.
    if (FDataSet) FDataSet->RemoveField(this);
}

void TField::SetDataSet(TDataSet* value) {
    if (value == FDataSet) return;
    // Moving a field needs both the old and the new dataset to pass CheckInactive.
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
    // Only a TDataSet parent attaches the field; any other parent is ignored.
    if (auto* ds = qobject_cast<TDataSet*>(parent)) SetDataSet(ds);
}

void TField::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
}

void TField::Bind(int fieldNo, TFieldType type, int calcIndex) {
    FFieldNo = fieldNo;
    FCalcIndex = calcIndex;
    // fieldNo is a 1-based index into the record's values, and 0 or less means no stored column.
    // The engine's type is adopted only when the field has no type yet, so the type a field class
    // sets is kept.
    if (type != ftUnknown && fieldNo > 0 && FDataType == ftUnknown) FDataType = type;
}

void TField::SetSize(int value) {
    // The size, like the kind and the name, can change only while the dataset is inactive.
    if (FDataSet) FDataSet->CheckInactive();
    FSize = value;
}

void TField::SetAlignment(TAlignment value) {
    if (FAlignment == value) return;
    FAlignment = value;
    if (FDataSet) FDataSet->DataEvent(deLayoutChange, 0);
}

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
    // A label equal to the field name is stored empty.
    FDisplayLabel = value == FFieldName ? String() : value;
    if (FDataSet) FDataSet->DataEvent(deLayoutChange, 0);
}

int TField::DisplayWidth() const {
    // A negative width means the type's DefaultWidth is used.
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
    // The position is the field's index in the dataset's field list.
    return int(std::find(f.begin(), f.end(), this) - f.begin());
}

void TField::SetIndex(int value) {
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
    // Calculated fields are writable only while the dataset computes them; other fields are
    // writable in dsSetKey whatever the dataset's own CanModify says.
    if (Calculated()) return FDataSet->State() == dsCalcFields;
    return FDataSet->State() == dsSetKey || FDataSet->CanModify();
}

QVariant TField::GetStored() const {
    return FDataSet ? FDataSet->FieldStored(this) : QVariant();
}

void TField::SetStored(const QVariant& stored) {
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(FFieldName));
    FDataSet->SetFieldStored(this, stored);
}

QVariant TField::ValueOf(const TRecordBuffer& buffer) const {
    // Calculated values come from the Calc slot FCalcIndex and data values from Values[FFieldNo -
    // 1], so field 3 reads Values[2]. An index outside the buffer yields a null.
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
    if (IsNullV(value)) return QVariant();
    return ToStorage(FDataType, value);
}

String TField::GetAsString() const {
    return GetText(false);
}

void TField::SetAsStringValue(const String& value) {
    // Empty text clears any field that is not a string or memo; string and memo fields store the
    // empty string.
    if (value.isEmpty() && FDataType != ftString && FDataType != ftMemo) {
        Clear();
        return;
    }
    SetStored(Convert(value));
}

String TField::GetText(bool) const {
    const QVariant v = Presented();
    return IsNullV(v) ? String() : v.toString();
}

String TField::DisplayText() const {
    // An OnGetText handler replaces the text outright; it is passed true for the display text and
    // false for the edit text in Text.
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
    // An OnSetText handler takes over parsing completely; without one the text goes through
    // SetAsString.
    if (OnSetText)
        OnSetText(this, value);
    else
        SetAsString(value);
}

int TField::AsInteger() const {
    const QVariant v = Presented();
    // Null reads as 0 and text is parsed. Doubles round to the nearest integer with halves away
    // from zero, so 2.5 gives 3 and -2.5 gives -3.
    if (IsNullV(v)) return 0;
    if (v.typeId() == QMetaType::QString) return StrToInt(v.toString());
    if (v.typeId() == QMetaType::Double) return int(std::llround(v.toDouble()));
    return v.toInt();
}

void TField::SetAsInteger(int value) {
    // String and memo fields take numbers as text; other fields go through Convert, which applies
    // the field's own range checks.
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
    // Text reads as true when it starts with T or Y, and as false when it is empty or starts with
    // F or N, ignoring case and surrounding spaces. For example, " yes" is true and "maybe" throws
    // EConvertError.
    if (IsNullV(v)) return false;
    if (v.typeId() == QMetaType::QString) {
        const String s = v.toString().trimmed().toUpper();
        if (s.startsWith(QLatin1Char('T')) || s.startsWith(QLatin1Char('Y'))) return true;
        if (s.isEmpty() || s.startsWith(QLatin1Char('F')) || s.startsWith(QLatin1Char('N')))
            return false;
        ConvertFailed(v.toString(), "boolean");
    }
    // Numbers are true when they are non-zero.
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
    // Strings go through SetAsString, so an empty string clears a non-text field.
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
        // The event receives the address of a local pointer, which is valid only during the
        // DataEvent call.
        FDataSet->DataEvent(deFocusControl, reinterpret_cast<qintptr>(&f));
    }
}

void TField::Validate() {
    // Calculated and AutoInc fields are exempt from the required check.
    if (FRequired && !Calculated() && FDataType != ftAutoInc && IsNull())
        throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(DisplayLabel()));
}

// ---- Field classes ------------------------------------------------------------

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
    FDataType = ftString;
    FSize = 20;
}

QVariant TStringField::Convert(const QVariant& value) const {
    if (IsNullV(value)) return QVariant();
    String s = value.toString();
    // Longer text is cut to FSize characters, so a size of 5 turns "abcdefgh" into "abcde"; a size
    // of 0 or less keeps the text whole.
    if (FSize > 0 && s.size() > FSize) s.truncate(FSize);
    return s;
}

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) {
    SetAlignment(taRightJustify);
}

void TNumericField::SetDisplayFormat(const String& value) {
    FDisplayFormat = value;
    if (FDataSet) FDataSet->DataEvent(deLayoutChange, 0);
}

void TNumericField::SetEditFormat(const String& value) {
    FEditFormat = value;
}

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
            for (int i = 0; i < text.size(); ++i)
                digits = digits && (text[i].isDigit() || (i == 0 && (text[i] == QLatin1Char('-') ||
                                                                     text[i] == QLatin1Char('+'))));
            // For example, "12a" throws EConvertError, while "99999999999999999999" becomes the
            // qint64 maximum and then fails the range check below.
            if (!digits) ConvertFailed(value.toString(), "integer");
            v = text.startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min()
                                                  : std::numeric_limits<qint64>::max();
        }
    } else if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // Doubles round to the nearest integer. Non-finite values and values beyond 9e18 in
        // magnitude clamp to the qint64 limits so the range check rejects them, and text keeps the
        // value as given for the message.
        if (!std::isfinite(d) || std::fabs(d) > 9e18)
            v = d < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        else
            v = std::llround(d);
        text = FloatToStr(d);
    } else {
        v = value.toLongLong();
        text = QString::number(v);
    }
    // For example, a smallint given 40000 fails because 40000 > 32767, and the message names 40000
    // and the range -32768 to 32767.
    if (v < FMin || v > FMax) {
        const String msg =
            QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                .arg(text, DisplayLabel())
                .arg(FMin)
                .arg(FMax);
        // A key value the index cannot hold is the engine's refusal.
        if (FDataSet && FDataSet->State() == dsSetKey) RaiseEngineError(ecInvalidKeyValue, msg);
        throw EDatabaseError(msg);
    }
    return v;
}

String TIntegerField::GetText(bool display) const {
    const QVariant v = Presented();
    if (IsNullV(v)) return String();
    const String& fmt = display ? FDisplayFormat : FEditFormat;
    // With a format set, the value goes through FormatFloat as a double; the display text uses
    // DisplayFormat and the edit text uses EditFormat.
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
    // The precision is held between 2 and 15, so 20 becomes 15.
    FPrecision = std::clamp(value, 2, 15);
}

QVariant TFloatField::Convert(const QVariant& value) const {
    if (IsNullV(value)) return QVariant();
    if (value.typeId() == QMetaType::QString) {
        String text = value.toString().trimmed();
        // The currency string is removed so that, with "$" as the currency string, "$12.50" parses
        // as 12.5.
        text.remove(FormatSettings().CurrencyString);
        return StrToFloat(text); // EConvertError "'x' is not a valid floating point value"
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    // Non-text values must convert to double, or EConvertError names the value.
    if (!ok) ConvertFailed(value.toString(), "floating point");
    return d;
}

String TFloatField::GetText(bool display) const {
    const QVariant v = Presented();
    if (IsNullV(v)) return String();
    const double d = v.toDouble();
    const String& fmt = display ? FDisplayFormat : FEditFormat;
    // A format takes precedence over currency style. A currency display uses FormatCurrency, while
    // edit text keeps only fixed decimals, so -1234.5 with 2 decimals edits as "-1234.50" when '.'
    // is the decimal separator.
    if (!fmt.isEmpty()) return FormatFloat(fmt, d);
    if (FCurrency)
        return display ? FormatCurrency(d)
                       : FormatFixed(d, FormatSettings().CurrencyDecimals, false);
    return FloatToStr(d);
}

String TFloatField::GetAsString() const {
    // AsString ignores formats and currency style.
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
    // "Yes;No" sets the true text to "Yes" and the false text to "No"; a value without ';' leaves
    // the false text empty, and an empty value restores "True" and "False".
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
        // Typed text matches as a case-insensitive prefix of the display texts, with the false
        // text tried first. With "Yes;No", "y" stores 1 and "n" stores 0; a prefix of both texts
        // reads as false, and empty text stores null.
        if (!FFalse.isEmpty() && FFalse.startsWith(s, Qt::CaseInsensitive)) return qint64(0);
        if (!FTrue.isEmpty() && FTrue.startsWith(s, Qt::CaseInsensitive)) return qint64(1);
        ConvertFailed(value.toString(), "boolean");
    }
    // Non-text values store 1 or 0, following QVariant::toBool.
    return qint64(value.toBool() ? 1 : 0);
}

String TBooleanField::GetText(bool) const {
    const QVariant v = Presented();
    if (IsNullV(v)) return String();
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
        // Text is parsed as a date, a time or both, depending on the field's type, and then
        // brought into storage form.
        TDateTime d = FDataType == ftDate   ? StrToDate(s)
                      : FDataType == ftTime ? StrToTime(s)
                                            : StrToDateTime(s);
        return ToStorage(FDataType, d);
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    // A non-text value that does not convert to double throws EConvertError.
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(value.toString()));
    return ToStorage(FDataType, d);
}

String TDateTimeField::GetText(bool display) const {
    const QVariant v = Presented();
    if (IsNullV(v)) return String();
    return TextOf(v.toDouble(), display);
}

String TDateTimeField::TextOf(TDateTime value, bool display) const {
    // DisplayFormat applies only to display text; edit text, and display text without a format,
    // use the default text for dates, times or both, by the field's type.
    if (display && !FDisplayFormat.isEmpty()) return FormatDateTime(FDisplayFormat, value);
    if (FDataType == ftDate) return DateToStr(value);
    if (FDataType == ftTime) return TimeToStr(value);
    return DateTimeToStr(value);
}

int TDateTimeField::DefaultWidth() const {
    // The last seven days of every month late in the evening: two-digit days,
    // hours and minutes, every month name with every weekday name.
    int width = 0;
    for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day) {
            // Across these 84 samples at 23:59:59 the width is the longest display text, so it
            // follows DisplayFormat and the current format settings.
            const TDateTime sample = EncodeDate(2000, month, day) + EncodeTime(23, 59, 59, 0);
            width = std::max(width, int(TextOf(sample, true).size()));
        }
    return width;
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
    const QVariant v = GetStored();
    if (IsNullV(v)) return QByteArray();
    // A stored string is returned as UTF-8 bytes.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

void TBlobField::SetAsBytes(const QByteArray& value) {
    // Empty bytes store a null.
    SetStored(value.isEmpty() ? QVariant() : Convert(value));
}

QByteArray TBlobField::StoredBytes() const {
    // The value is read through the dataset's handle instead of the buffer. Inactive datasets,
    // fields without a stored column, unposted inserts and empty windows give no bytes.
    if (!FDataSet || !FDataSet->Active() || FieldNo() <= 0) return QByteArray();
    TRecordBuffer* b = FDataSet->ActiveBuffer();
    if (!b || b->Inserted || FDataSet->WindowRecordCount() == 0) return QByteArray();
    const TValue v = FDataSet->Handle()->ReadStored(b->Rec, FieldNo() - 1);
    if (IsNullV(v)) return QByteArray();
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

String TBlobField::GetText(bool) const {
    const String label = BlobLabel();
    // The label is shown in parentheses and upper-cased when the field holds a value.
    return IsNull() ? QLatin1Char('(') + label + QLatin1Char(')')
                    : QLatin1Char('(') + label.toUpper() + QLatin1Char(')');
}

String TBlobField::GetAsString() const {
    // A blob's string is its bytes decoded as UTF-8.
    return QString::fromUtf8(AsBytes());
}

QVariant TBlobField::Convert(const QVariant& value) const {
    if (IsNullV(value)) return QVariant();
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                   : value.toString().toUtf8();
}

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner) {
    FDataType = ftMemo;
}

String TMemoField::GetAsString() const {
    const QVariant v = GetStored();
    // A memo's string is the stored text itself.
    return IsNullV(v) ? String() : v.toString();
}

QVariant TMemoField::Convert(const QVariant& value) const {
    if (IsNullV(value)) return QVariant();
    // Bytes given to a memo are decoded as UTF-8 and stored as text.
    return value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray())
                                                   : value.toString();
}

TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner) {
    FDataType = ftGraphic;
}
