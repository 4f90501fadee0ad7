/*
 * Reads and writes published Qt properties by name and converts each property value to and from
 * TFormValue, the tagged value a form resource holds. It keeps three process-wide registries:
 * identifier-valued types, set types with their element enumerator, and component classes by
 * lower-cased name. FormValueToVariant and VariantToFormValue test the property's type in the same
 * order: registered identifier type, registered set type, Qt enumerator, then bool, the integer
 * types, double and float, QString, QStringList and QByteArray. A type must be registered before a
 * property of that type is converted, and a class must be registered before CreateComponent can
 * build it by name.
 */
#include "TypInfo.h"

#include <QHash>
#include <cmath>
#include <limits>

// ---- TFormValue ---------------------------------------------------------------

TFormValue TFormValue::FromInteger(long long v) {
    // Each From* factory sets kind and fills only the member that kind reads; the other members
    // keep their defaults of zero or empty.
    TFormValue f;
    f.kind = Integer;
    f.integer = v;
    return f;
}
TFormValue TFormValue::FromFloat(double v) {
    TFormValue f;
    f.kind = Float;
    f.number = v;
    return f;
}
TFormValue TFormValue::FromText(const String& v) {
    TFormValue f;
    f.kind = Text;
    f.text = v;
    return f;
}
TFormValue TFormValue::FromIdent(const String& v) {
    TFormValue f;
    f.kind = Ident;
    f.text = v;
    return f;
}
TFormValue TFormValue::FromSet(const QStringList& v) {
    TFormValue f;
    f.kind = Set;
    f.names = v;
    return f;
}
TFormValue TFormValue::FromList(std::vector<TFormValue> v) {
    TFormValue f;
    f.kind = List;
    f.items = std::move(v);
    return f;
}
TFormValue TFormValue::FromBinary(const QByteArray& v) {
    TFormValue f;
    f.kind = Binary;
    f.bytes = v;
    return f;
}

// Gives the noun phrase that follows "found" in the conversion errors, so a mismatch reads like
// "expected an integer, found a string". An identifier names itself, as in "found the identifier
// Foo".
String TFormValue::KindName() const {
    switch (kind) {
    case Integer:
        return QStringLiteral("an integer");
    case Float:
        return QStringLiteral("a number");
    case Text:
        return QStringLiteral("a string");
    case Ident:
        return QStringLiteral("the identifier %1").arg(text);
    case Set:
        return QStringLiteral("a set");
    case List:
        return QStringLiteral("a list");
    case Binary:
        return QStringLiteral("binary data");
    }
    // Reached only when kind holds a value outside the enumeration.
    return {};
}

// ---- Registries ---------------------------------------------------------------

namespace {

// Function-local statics are built on the first call, so a registration made while another static
// object is being initialised still finds a constructed hash.
QHash<int, TIdentValueType>& IdentTypes() {
    static QHash<int, TIdentValueType> types;
    return types;
}

QHash<int, QMetaEnum>& SetTypes() {
    static QHash<int, QMetaEnum> types;
    return types;
}

// Keys are class names in lower case, so FindClass ignores case; two classes whose names differ
// only in case share one key, and the later registration wins.
QHash<QString, const QMetaObject*>& ClassTable() {
    static QHash<QString, const QMetaObject*> classes;
    return classes;
}

} // namespace

void RegisterIdentValueType(QMetaType type, TIdentValueType info) {
    // Registering the same meta type again replaces the earlier entry.
    IdentTypes().insert(type.id(), std::move(info));
}

const TIdentValueType* FindIdentValueType(QMetaType type) {
    auto it = IdentTypes().constFind(type.id());
    // Null for an unregistered type; otherwise a pointer into the hash, which a later registration
    // may move.
    return it == IdentTypes().constEnd() ? nullptr : &it.value();
}

void RegisterSetTypeInfo(QMetaType setType, QMetaEnum elements) {
    SetTypes().insert(setType.id(), elements);
}

QMetaEnum SetElementEnum(QMetaType setType) {
    // An unregistered type yields a default QMetaEnum whose isValid() is false, which is how the
    // converters tell set types from other types.
    return SetTypes().value(setType.id());
}

void RegisterClass(const QMetaObject* meta) {
    ClassTable().insert(QString::fromLatin1(meta->className()).toLower(), meta);
}

const QMetaObject* FindClass(const String& className) {
    // The lookup key is lower-cased to match the keys RegisterClass stores.
    return ClassTable().value(className.toLower(), nullptr);
}

TComponent* CreateComponent(const String& className, TComponent* owner) {
    const QMetaObject* meta = FindClass(className);
    if (!meta) throw EComponentError(QStringLiteral("Class %1 not found").arg(className));
    // newInstance returns null when the class has no invokable constructor taking a TComponent*;
    // qobject_cast then also gives null, so both that case and a class that is not a TComponent
    // end in the error below.
    QObject* created = meta->newInstance(Q_ARG(TComponent*, owner));
    auto* component = qobject_cast<TComponent*>(created);
    if (!component) {
        delete created;
        throw EComponentError(
            QStringLiteral(
                "Class %1 cannot be created by name (it needs a constructor taking its owner)")
                .arg(className));
    }
    return component;
}

// ---- Property access ----------------------------------------------------------

QMetaProperty GetPropInfo(const QObject* object, const String& name) {
    if (!object) return {};
    const QMetaObject* meta = object->metaObject();
    // An exact, case-sensitive match comes first; only when it fails does the linear scan below
    // compare every property name without regard to case.
    const int index = meta->indexOfProperty(name.toLatin1().constData());
    if (index >= 0) return meta->property(index);
    // Published names are matched without regard to case, as the classic
    // streaming system does.
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (SameText(QString::fromLatin1(meta->property(i).name()), name)) return meta->property(i);
    return {};
}

bool IsPublishedProp(const QObject* object, const String& name) {
    return GetPropInfo(object, name).isValid();
}

namespace {
// Turns a missing property into an EPropertyError, so the getters and setters below need no null
// checks.
QMetaProperty RequireProp(const QObject* object, const String& name) {
    const QMetaProperty prop = GetPropInfo(object, name);
    if (!prop.isValid())
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(name));
    return prop;
}
} // namespace

QVariant GetPropValue(const QObject* object, const String& name) {
    return RequireProp(object, name).read(object);
}

void SetPropValue(QObject* object, const String& name, const QVariant& value) {
    const QMetaProperty prop = RequireProp(object, name);
    // QMetaProperty::write returns false when the value cannot be converted to the property's type
    // or the property has no setter.
    if (!prop.write(object, value))
        throw EPropertyError(QStringLiteral("Property %1 cannot take this value").arg(name));
}

String GetEnumProp(const QObject* object, const String& name) {
    const QMetaProperty prop = RequireProp(object, name);
    // Goes through the form conversion so that registered identifier types, enumerators and sets
    // all come out as their identifiers.
    const std::optional<TFormValue> v = VariantToFormValue(prop, prop.read(object));
    if (!v) return {};
    // A set is written in form syntax, e.g. names A and B give "[A, B]"; an empty set gives "[]".
    // Kinds that carry no text, such as an integer fallback, yield an empty string.
    if (v->kind == TFormValue::Set)
        return QLatin1Char('[') + v->names.join(QStringLiteral(", ")) + QLatin1Char(']');
    return v->text;
}

QObject* GetObjectProp(const QObject* object, const String& name) {
    // Only properties whose type is a pointer to a QObject are accepted; the stored pointer may be
    // null.
    const QMetaProperty prop = RequireProp(object, name);
    if (!(prop.metaType().flags() & QMetaType::PointerToQObject))
        throw EPropertyError(QStringLiteral("Property %1 is not an object").arg(name));
    return prop.read(object).value<QObject*>();
}

std::optional<String> DeclaredDefault(const QMetaObject* meta, const char* propertyName) {
    // The class-info key is "default:" followed by the exact property name, so a property Color
    // looks up "default:Color"; the value is returned as written.
    const QByteArray key = QByteArray("default:") + propertyName;
    const int index = meta->indexOfClassInfo(key.constData());
    if (index < 0) return std::nullopt;
    return QString::fromUtf8(meta->classInfo(index).value());
}

// ---- Conversions --------------------------------------------------------------

bool IsComponentReference(const QMetaProperty& prop) {
    // A component reference is a QObject pointer whose class inherits TComponent; metaObject() can
    // be null for a pointer type Qt has no meta-object for, which then counts as a sub-object.
    const QMetaType type = prop.metaType();
    return (type.flags() & QMetaType::PointerToQObject) && type.metaObject() &&
           type.metaObject()->inherits(&TComponent::staticMetaObject);
}

bool IsSubObject(const QMetaProperty& prop) {
    const QMetaType type = prop.metaType();
    return (type.flags() & QMetaType::PointerToQObject) && !IsComponentReference(prop);
}

namespace {

// Exactly the integer meta types the form reader accepts an Integer value for.
bool IsIntegerType(int id) {
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// The range each integer type can hold. Long and Int fall to the default 32-bit signed range,
// ULong is treated as 32-bit unsigned, and LongLong takes any long long; e.g. 300 fails for UChar
// and -1 fails for UShort.
bool FitsInteger(int id, long long v) {
    switch (id) {
    case QMetaType::Short:
        return v >= std::numeric_limits<short>::min() && v <= std::numeric_limits<short>::max();
    case QMetaType::UShort:
        return v >= 0 && v <= std::numeric_limits<unsigned short>::max();
    case QMetaType::UChar:
        return v >= 0 && v <= 255;
    case QMetaType::SChar:
        return v >= -128 && v <= 127;
    case QMetaType::UInt:
    case QMetaType::ULong:
        return v >= 0 && v <= std::numeric_limits<unsigned>::max();
    case QMetaType::ULongLong:
        return v >= 0;
    case QMetaType::LongLong:
        return true;
    default:
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    }
}

// Invalid for a property that is not of a registered Qt enum type.
QMetaEnum PropertyEnum(const QMetaProperty& prop) {
    if (prop.isEnumType()) return prop.enumerator();
    return {};
}

} // namespace

// On failure returns an invalid QVariant and sets error to a message; error is left untouched on
// success. Because identifier types are checked first, an enum registered as an identifier type
// streams by identifier or number rather than by enumerator key.
QVariant FormValueToVariant(const QMetaProperty& prop, const TFormValue& value, String& error) {
    const QMetaType type = prop.metaType();
    const int id = type.id();
    auto wrong = [&](const char* expected) {
        error =
            QStringLiteral("expected %1, found %2").arg(QLatin1String(expected), value.KindName());
        return QVariant();
    };

    if (const TIdentValueType* ident = FindIdentValueType(type)) {
        if (value.kind == TFormValue::Integer) {
            // The integer must fit in an int before FromInt sees it; e.g. 3000000000 is rejected
            // with "expected a 32-bit value".
            if (value.integer < std::numeric_limits<int>::min() ||
                value.integer > std::numeric_limits<int>::max())
                return wrong("a 32-bit value");
            return ident->FromInt(int(value.integer));
        }
        if (value.kind == TFormValue::Ident) {
            int v = 0;
            if (!ident->FromIdent(value.text, v)) {
                error = QStringLiteral("'%1' is not a valid %2 identifier")
                            .arg(value.text, QString::fromLatin1(type.name()));
                return QVariant();
            }
            return ident->FromInt(v);
        }
        return wrong("an identifier or a number");
    }

    const QMetaEnum setEnum = SetElementEnum(type);
    if (setEnum.isValid()) {
        if (value.kind != TFormValue::Set) return wrong("a set");
        TSetBits bits;
        for (const String& name : value.names) {
            bool ok = false;
            const int ordinal = setEnum.keyToValue(name.toLatin1().constData(), &ok);
            // Set bits live in one 64-bit word, so only ordinals 0 to 63 fit; ordinal 3 sets bit
            // value 8. Any unknown name rejects the whole set.
            if (!ok || ordinal < 0 || ordinal > 63) {
                error = QStringLiteral("'%1' is not a member of %2")
                            .arg(name, QString::fromLatin1(setEnum.name()));
                return QVariant();
            }
            bits.Bits |= uint64_t(1) << ordinal;
        }
        // The variant is built from the raw bytes of bits, so a registered set type must be laid
        // out as TSetBits.
        return QVariant(type, &bits);
    }

    const QMetaEnum enumerator = PropertyEnum(prop);
    if (enumerator.isValid()) {
        if (value.kind != TFormValue::Ident) return wrong("an identifier");
        bool ok = false;
        // QMetaEnum::keyToValue matches the key case-sensitively.
        const int v = enumerator.keyToValue(value.text.toLatin1().constData(), &ok);
        if (!ok) {
            error = QStringLiteral("'%1' is not a value of %2")
                        .arg(value.text, QString::fromLatin1(enumerator.name()));
            return QVariant();
        }
        // A plain int variant; QMetaProperty::write converts it to the enum type.
        return QVariant(v);
    }

    if (id == QMetaType::Bool) {
        // Only the identifiers True and False, in any case, are accepted; an integer 0 or 1 is a
        // type mismatch.
        if (value.kind == TFormValue::Ident && SameText(value.text, QStringLiteral("True")))
            return QVariant(true);
        if (value.kind == TFormValue::Ident && SameText(value.text, QStringLiteral("False")))
            return QVariant(false);
        return wrong("True or False");
    }
    if (IsIntegerType(id)) {
        if (value.kind != TFormValue::Integer) return wrong("an integer");
        // The range is checked against the target type first, so convert below cannot wrap, e.g.
        // 70000 for a Short is refused here.
        if (!FitsInteger(id, value.integer)) {
            error = QStringLiteral("%1 is out of range").arg(value.integer);
            return QVariant();
        }
        QVariant v(value.integer);
        v.convert(type);
        return v;
    }
    if (id == QMetaType::Double || id == QMetaType::Float) {
        // An integer is accepted where a float is expected and widened to double.
        if (value.kind == TFormValue::Integer) return QVariant(double(value.integer));
        if (value.kind == TFormValue::Float) return QVariant(value.number);
        return wrong("a number");
    }
    if (id == QMetaType::QString) {
        if (value.kind != TFormValue::Text) return wrong("a string");
        return QVariant(value.text);
    }
    if (id == QMetaType::QStringList) {
        if (value.kind != TFormValue::List) return wrong("a list of strings");
        QStringList list;
        for (const TFormValue& item : value.items) {
            if (item.kind != TFormValue::Text) return wrong("a list of strings");
            list << item.text;
        }
        return QVariant(list);
    }
    if (id == QMetaType::QByteArray) {
        if (value.kind != TFormValue::Binary) return wrong("binary data");
        return QVariant(value.bytes);
    }
    // Property types outside this list cannot come from a form.
    error = QStringLiteral("properties of type %1 cannot be read from a form")
                .arg(QString::fromLatin1(type.name()));
    return QVariant();
}

// Returns nullopt for the same types FormValueToVariant refuses, so such properties are not
// written.
std::optional<TFormValue> VariantToFormValue(const QMetaProperty& prop, const QVariant& value) {
    const QMetaType type = prop.metaType();
    const int id = type.id();
    if (const TIdentValueType* ident = FindIdentValueType(type)) {
        const int v = ident->ToInt(value);
        const String name = ident->ToIdent(v);
        // A value without an identifier, as ToIdent signals by an empty string, is written as its
        // number.
        return name.isEmpty() ? TFormValue::FromInteger(v) : TFormValue::FromIdent(name);
    }
    const QMetaEnum setEnum = SetElementEnum(type);
    if (setEnum.isValid()) {
        // Reads the variant's storage directly as TSetBits, the layout FormValueToVariant builds.
        const auto* bits = static_cast<const TSetBits*>(value.constData());
        QStringList names;
        for (int i = 0; i < setEnum.keyCount(); ++i) {
            // Names follow the enumerator's key order; bits with no key, and keys whose value is
            // outside 0 to 63, are dropped.
            const int ordinal = setEnum.value(i);
            if (ordinal >= 0 && ordinal < 64 && ((bits->Bits >> ordinal) & 1u))
                names << QString::fromLatin1(setEnum.key(i));
        }
        return TFormValue::FromSet(names);
    }
    const QMetaEnum enumerator = PropertyEnum(prop);
    if (enumerator.isValid()) {
        int v = 0;
        // Converts only when the variant is int-sized or convertible; otherwise v stays 0.
        if (value.metaType().sizeOf() == sizeof(int) || value.canConvert<int>()) v = value.toInt();
        const char* key = enumerator.valueToKey(v);
        // A value with no enumerator key is written as a number.
        if (!key) return TFormValue::FromInteger(v);
        return TFormValue::FromIdent(QString::fromLatin1(key));
    }
    // Booleans are written as the identifiers True and False, the only spellings the reader
    // accepts.
    if (id == QMetaType::Bool)
        return TFormValue::FromIdent(value.toBool() ? QStringLiteral("True")
                                                    : QStringLiteral("False"));
    if (IsIntegerType(id)) return TFormValue::FromInteger(value.toLongLong());
    if (id == QMetaType::Double || id == QMetaType::Float)
        return TFormValue::FromFloat(value.toDouble());
    if (id == QMetaType::QString) return TFormValue::FromText(value.toString());
    if (id == QMetaType::QStringList) {
        std::vector<TFormValue> items;
        for (const String& s : value.toStringList())
            items.push_back(TFormValue::FromText(s));
        return TFormValue::FromList(std::move(items));
    }
    if (id == QMetaType::QByteArray) return TFormValue::FromBinary(value.toByteArray());
    return std::nullopt;
}
