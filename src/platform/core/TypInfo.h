#pragma once
/// @file
/// Run-time type information of published properties: lookups by name, the
/// declared defaults, the value types the form streams know, and the class
/// registry that creates components from their class names.

#include "Classes.h"

#include <QMetaProperty>
#include <optional>

// ---- Values as a form resource writes them ------------------------------------

struct TFormValue {
    enum Kind { Integer, Float, Text, Ident, Set, List, Binary };
    Kind kind = Ident;
    long long integer = 0;
    double number = 0;
    String text;                   // Text, Ident
    QStringList names;             // Set
    std::vector<TFormValue> items; // List
    QByteArray bytes;              // Binary

    static TFormValue FromInteger(long long v);
    static TFormValue FromFloat(double v);
    static TFormValue FromText(const String& v);
    static TFormValue FromIdent(const String& v);
    static TFormValue FromSet(const QStringList& v);
    static TFormValue FromList(std::vector<TFormValue> v);
    static TFormValue FromBinary(const QByteArray& v);

    String KindName() const;
};

/// A value type that streams by identifier or number (colours, cursors).
struct TIdentValueType {
    /// The identifier for an integer value, or empty when it has none.
    std::function<String(int)> ToIdent;
    /// The value of an identifier; false when the identifier is unknown.
    std::function<bool(const String&, int&)> FromIdent;
    std::function<int(const QVariant&)> ToInt;
    std::function<QVariant(int)> FromInt;
};
void RegisterIdentValueType(QMetaType type, TIdentValueType info);
const TIdentValueType* FindIdentValueType(QMetaType type);

template <class T>
void RegisterIntIdentType(std::function<String(int)> toIdent,
                          std::function<bool(const String&, int&)> fromIdent) {
    RegisterIdentValueType(QMetaType::fromType<T>(),
                           {std::move(toIdent), std::move(fromIdent),
                            [](const QVariant& v) { return int(v.value<T>()); },
                            [](int v) { return QVariant::fromValue(T(v)); }});
}

// ---- Published properties -----------------------------------------------------

/// The published property `name` of `object` (invalid when there is none).
QMetaProperty GetPropInfo(const QObject* object, const String& name);
bool IsPublishedProp(const QObject* object, const String& name);
QVariant GetPropValue(const QObject* object, const String& name); // EPropertyError when missing
void SetPropValue(QObject* object, const String& name, const QVariant& value);
/// The value of an enumeration or set property as its identifiers ("[a, b]").
String GetEnumProp(const QObject* object, const String& name);
/// A published object-valued property (a sub-object or a component reference).
QObject* GetObjectProp(const QObject* object, const String& name);

/// The default declared next to a published property with
/// Q_CLASSINFO("default:<Name>", "<value in form syntax>"), if any.
std::optional<String> DeclaredDefault(const QMetaObject* meta, const char* propertyName);

/// Converts between a property's value and its form text.
bool IsComponentReference(const QMetaProperty& prop);
bool IsSubObject(const QMetaProperty& prop);
QVariant FormValueToVariant(const QMetaProperty& prop, const TFormValue& value, String& error);
std::optional<TFormValue> VariantToFormValue(const QMetaProperty& prop, const QVariant& value);

// ---- Class registry -----------------------------------------------------------

/// Registers a component class for creation by name. The class must have a
/// Q_INVOKABLE constructor taking its owner (TComponent*).
void RegisterClass(const QMetaObject* meta);
template <class... T> void RegisterClasses() {
    (RegisterClass(&T::staticMetaObject), ...);
}
const QMetaObject* FindClass(const String& className);
/// Creates a registered class with `owner`; EClassNotFound-style
/// EComponentError when unknown.
TComponent* CreateComponent(const String& className, TComponent* owner);
