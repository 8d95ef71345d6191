#pragma once

#include "app/Settings.h"

#include <QSettings>
#include <QString>

// The window's settings store, as tests read and prepare it (the tests run with a private config folder).
inline QSettings testStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, settingsApplication, settingsApplication);
}

inline QString sectionKey(Setting key)
{
    return settingsSection + u'/' + settingName(key);
}

// The stored text, or "<absent>".
inline QString stored(Setting key)
{
    const QSettings settings = testStore();
    return settings.contains(sectionKey(key)) ? settings.value(sectionKey(key)).toString() : QStringLiteral("<absent>");
}

inline void storeValue(Setting key, const QString& value)
{
    testStore().setValue(sectionKey(key), value);
}

inline void removeStored(Setting key)
{
    testStore().remove(sectionKey(key));
}

inline void clearStore()
{
    QSettings settings = testStore();
    settings.clear();
    settings.sync();
}
