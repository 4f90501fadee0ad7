/*
 * Looks up a published property by name and checks its type before reading it, so callers need not
 * know the object's class. A missing or differently typed property gives nullopt or nullptr
 * instead of raising.
 */
#include "PropSets.h"

#include "Sets.h"
#include "TypInfo.h"

std::optional<bool> SetPropContains(const QObject* object, const String& name, int ordinal) {
    const QMetaProperty prop = GetPropInfo(object, name);
    if (!prop.isValid() || !SetElementEnum(prop.metaType()).isValid()) return std::nullopt;
    const QVariant value = prop.read(object);
    const auto* bits = static_cast<const TSetBits*>(value.constData());
    // A property that yields no data, or an ordinal outside the 64 bits, counts as not contained
    // rather than absent.
    if (!bits || ordinal < 0 || ordinal >= 64) return false;
    return ((bits->Bits >> unsigned(ordinal)) & 1u) != 0;
}

std::optional<bool> GetBoolProp(const QObject* object, const String& name) {
    const QMetaProperty prop = GetPropInfo(object, name);
    if (!prop.isValid() || prop.metaType() != QMetaType::fromType<bool>()) return std::nullopt;
    return prop.read(object).toBool();
}

QObject* FindObjectProp(const QObject* object, const String& name) {
    const QMetaProperty prop = GetPropInfo(object, name);
    if (!prop.isValid() || !(prop.metaType().flags() & QMetaType::PointerToQObject)) return nullptr;
    return prop.read(object).value<QObject*>();
}
