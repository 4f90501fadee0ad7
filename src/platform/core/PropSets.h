#pragma once
/// @file
/// Published properties of a component whose class the caller does not know,
/// read by name: a grid's "Options" set, its "ReadOnly" flag, its
/// "DataSource" reference. Each answers "not there" instead of raising.

#include "SysUtils.h"

#include <optional>

class QObject;

/// Whether the published set property `name` holds the member of ordinal
/// `ordinal`; nullopt when there is no such property or it is not a set.
std::optional<bool> SetPropContains(const QObject* object, const String& name, int ordinal);
/// The published Boolean property `name`; nullopt when there is none.
std::optional<bool> GetBoolProp(const QObject* object, const String& name);
/// The published object-valued property `name`; nullptr when there is none.
QObject* FindObjectProp(const QObject* object, const String& name);
