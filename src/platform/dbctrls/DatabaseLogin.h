#pragma once
/// @file
/// The "Database Login" box: asks for the password of a server connection
/// that libpq's password file and environment do not give.

#include "SysUtils.h"

/// Shows the box for `connection` (shown without a password); false when the
/// user cancels. The typed text is shown as dots.
bool AskDatabasePassword(const String& connection, String& password);
