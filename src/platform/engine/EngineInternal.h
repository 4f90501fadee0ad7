#pragma once
// Helpers shared by the engine's sources.

#include "DBEngine.h"

namespace DBEngine {

String QuoteIdent(const String& ident);
// A null stored value, and a value of one of the numeric (or Boolean) types.
bool IsNull(const TValue& v);
bool IsNumber(const QVariant& v);
// The SQLite name of a table's index.
String SqlIndexName(const String& table, const TIndexDesc& index);
// Whether the primary index is a single auto-increment field kept as the row identity.
bool IntegerPrimaryKey(const TTableSchema& schema);

} // namespace DBEngine
