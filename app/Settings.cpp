/*
 * Keeps the per-user settings behind one lookup table. Each key's row gives its name in the store,
 * its kind and a function that yields its default. Every getter and saver opens a fresh QSettings
 * for the application and enters the section group. A getter returns the stored text, or the
 * default when the key is absent. Boolean keys are written as "True" or "False" and read back
 * through booleanFromText, which also accepts the numeric defaults.
 */
#include "Settings.h"

#include "StartUp.h"

#include "conversion/FileError.h"
#include "json/Error.h"

#include <QSettings>

#include <algorithm>
#include <array>

namespace {

// byDefault is a function, so a default such as the desktop folder is worked out at lookup time
// rather than at start-up.
struct SettingRow
{
    Setting key;
    const char* name;
    SettingKind kind;
    QString (*byDefault)();
};

// Every key the program keeps. The option defaults are numbers, read as booleans are.
const std::array<SettingRow, 17> settingTable { {
    { Setting::Option1, "Option1", SettingKind::Boolean, [] { return QStringLiteral("1"); } },
    { Setting::Option2, "Option2", SettingKind::Boolean, [] { return QStringLiteral("0"); } },
    { Setting::Option3, "Option3", SettingKind::Boolean, [] { return QStringLiteral("0"); } },
    { Setting::Option4, "Option4", SettingKind::Boolean, [] { return QStringLiteral("0"); } },
    { Setting::Option5, "Option5", SettingKind::Boolean, [] { return QStringLiteral("0"); } },
    { Setting::Option6, "Option6", SettingKind::Boolean, [] { return QStringLiteral("1"); } },
    { Setting::Option7, "Option7", SettingKind::Boolean, [] { return QStringLiteral("0"); } },
    { Setting::Text1, "Text1", SettingKind::Text, [] { return GetDesktopFolder(); } },
    { Setting::Other, "Other", SettingKind::Text, [] { return QStringLiteral("|"); } },
    { Setting::LastFolderDot, "LastFolderDot", SettingKind::Text, [] { return QString(); } },
    { Setting::LastFolder, "LastFolder", SettingKind::Text, [] { return QString(); } },
    { Setting::Snapshot, "Snapshot", SettingKind::Text, [] { return QString(); } },
    { Setting::OneRowPerRecord, "OneRowPerRecord", SettingKind::Boolean, [] { return QStringLiteral("0"); } },
    { Setting::ExcelBom, "ExcelBom", SettingKind::Boolean, [] { return QStringLiteral("0"); } },
    { Setting::ExcelWorkbook, "ExcelWorkbook", SettingKind::Boolean, [] { return QStringLiteral("0"); } },
    { Setting::SeparateTables, "SeparateTables", SettingKind::Boolean, [] { return QStringLiteral("0"); } },
    { Setting::CombineFiles, "CombineFiles", SettingKind::Boolean, [] { return QStringLiteral("0"); } },
} };

// This is a linear search over the 17 rows. Every Setting enumerator has a row, so the search
// finds one for any key.
const SettingRow& row(Setting key)
{
    return *std::find_if(
        settingTable.begin(), settingTable.end(), [key](const SettingRow& row) { return row.key == key; });
}

QSettings openStore()
{
    // Native format in user scope, with settingsApplication given as both the organization and the
    // application name.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, settingsApplication, settingsApplication);
}

} // namespace

// Relies on Option1 to Option7 being consecutive enumerators. For example, 3 gives Option1 + 2,
// which is Option3. Any number outside 1 to 7 raises a subscript-out-of-range error.
Setting optionSetting(int number)
{
    if (number < 1 || number > 7)
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
    return static_cast<Setting>(static_cast<int>(Setting::Option1) + number - 1);
}

QString settingName(Setting key)
{
    return QString::fromLatin1(row(key).name);
}

SettingKind settingKind(Setting key)
{
    return row(key).kind;
}

QString settingDefault(Setting key)
{
    return row(key).byDefault();
}

QString GetSetting(Setting key)
{
    QSettings store = openStore();
    store.beginGroup(settingsSection);
    // The default is worked out only when it is needed: the desktop folder may not exist.
    return store.contains(settingName(key)) ? store.value(settingName(key)).toString() : settingDefault(key);
}

// Here the caller's default replaces the table's, and the table's default is never evaluated.
QString GetSetting(Setting key, const QString& sDefault)
{
    QSettings store = openStore();
    store.beginGroup(settingsSection);
    return store.contains(settingName(key)) ? store.value(settingName(key)).toString() : sDefault;
}

void SaveSetting(Setting key, const QString& sValue)
{
    QSettings store = openStore();
    store.beginGroup(settingsSection);
    store.setValue(settingName(key), sValue);
    // Written at once, so that no change is lost if the program ends abruptly.
    store.sync();
    // The status is read after sync, so a store that cannot be written surfaces here as a
    // FileError naming the key and the store's file.
    if (store.status() != QSettings::NoError)
        throw Main::FileError(
            QStringLiteral("Cannot save the setting \"%1\" in \"%2\"").arg(settingName(key), store.fileName()));
}

bool GetBooleanSetting(Setting key)
{
    return booleanFromText(GetSetting(key));
}

void SaveBooleanSetting(Setting key, bool value)
{
    SaveSetting(key, booleanText(value));
}

QString booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Surrounding spaces are ignored. The table's defaults take the numeric path: "1" gives true and
// "0" gives false, as do "0.0" and "2" give false and true. A text such as "yes" throws
// TypeMismatch. Values saved by SaveBooleanSetting match the first two tests.
bool booleanFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const double number = trimmed.toDouble(&isNumber);
    if (!isNumber)
        throw RuntimeError(ErrorNumber::TypeMismatch);
    return number != 0;
}
