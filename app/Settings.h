#pragma once

#include <QString>

// The per-user settings store: text values under the application "Vendrakel", section "Zentavo".
// Each call reads or writes the store itself; nothing is cached.

// The text stored under the key, or the default when the key is absent (an empty text is a value).
QString GetSetting(const QString& sKey, const QString& sDefault);

// Stores the text under the key at once. Throws FileError when the store cannot be written.
void SaveSetting(const QString& sKey, const QString& sValue);

// The text a boolean is stored as: "True" or "False".
QString booleanText(bool value);

// A stored text read as a boolean: "True" or "False" in any letter case, or a number (0 is off).
// Throws RuntimeError (type mismatch) for any other text.
bool booleanFromText(const QString& text);
