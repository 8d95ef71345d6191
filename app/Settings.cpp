#include "Settings.h"

#include "conversion/FileError.h"
#include "json/Error.h"

#include <QSettings>

namespace {

const QString applicationName = QStringLiteral("Vendrakel");
const QString sectionName = QStringLiteral("Zentavo");

} // namespace

QString GetSetting(const QString& sKey, const QString& sDefault)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, applicationName, applicationName);
    store.beginGroup(sectionName);
    return store.contains(sKey) ? store.value(sKey).toString() : sDefault;
}

void SaveSetting(const QString& sKey, const QString& sValue)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, applicationName, applicationName);
    store.beginGroup(sectionName);
    store.setValue(sKey, sValue);
    // Written at once, so that no change is lost if the program ends abruptly.
    store.sync();
    if (store.status() != QSettings::NoError)
        throw Main::FileError(QStringLiteral("Cannot save the setting \"%1\" in \"%2\"").arg(sKey, store.fileName()));
}

QString booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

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
