#pragma once

#include <QString>

// The per-user settings store: text values under one application name and section, addressed by key.
// Each call reads or writes the store itself; nothing is cached. Every key, its name in the store, its
// kind and its default stand in one table (Settings.cpp); nothing else spells a key.

// Where the store keeps the program's values.
inline const QString settingsApplication = QStringLiteral("Vendrakel");
inline const QString settingsSection = QStringLiteral("Zentavo");

enum class Setting {
    Option1, // the delimiter options, "Comma" to "Other"
    Option2,
    Option3,
    Option4,
    Option5,
    Option6, // the save options
    Option7,
    Text1, // the output folder box
    Other, // the custom delimiter box
    LastFolderDot, // the folder last chosen for the output folder
    LastFolder, // the folder last chosen for "Add All JSON File(s) In Folder"
    Snapshot, // the scrambled record of the sample files
    OneRowPerRecord, // the records table instead of the two lines
    ExcelBom, // the UTF-8 byte-order mark first in every CSV
    ExcelWorkbook, // an Excel workbook instead of a CSV file
    SeparateTables, // lists of objects as related tables of their own
    CombineFiles, // every file's records into one table
};

enum class SettingKind {
    Boolean, // stored as "True" or "False"
    Text,
};

// The key of option button `number` (1 to 7).
Setting optionSetting(int number);

// The key's name in the store.
QString settingName(Setting key);

SettingKind settingKind(Setting key);

// The table's default: "1" or "0" for the options, "|" for the custom delimiter, the user's desktop
// folder for the output folder (throws FileError when there is none), the empty text for the rest.
QString settingDefault(Setting key);

// The text stored under the key, or its default when the key is absent (an empty text is a value).
QString GetSetting(Setting key);
// The same with a default of the caller's own, for a reader that needs another one.
QString GetSetting(Setting key, const QString& sDefault);

// Stores the text under the key at once. Throws FileError when the store cannot be written.
void SaveSetting(Setting key, const QString& sValue);

// A boolean key: stored as "True" or "False", read as booleanFromText reads it.
bool GetBooleanSetting(Setting key);
void SaveBooleanSetting(Setting key, bool value);

// The text a boolean is stored as: "True" or "False".
QString booleanText(bool value);

// A stored text read as a boolean: "True" or "False" in any letter case, or a number (0 is off).
// Throws RuntimeError (type mismatch) for any other text.
bool booleanFromText(const QString& text);
