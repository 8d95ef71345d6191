#pragma once

#include <QSettings>
#include <QString>

// The window's settings store, as tests read and prepare it (the tests run with a private config folder).
// Keys are given without their section.
inline QSettings testStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Vendrakel", "Vendrakel");
}

inline QString sectionKey(const QString& key)
{
    return QStringLiteral("Zentavo/") + key;
}

// The stored text, or "<absent>".
inline QString stored(const QString& key)
{
    const QSettings settings = testStore();
    return settings.contains(sectionKey(key)) ? settings.value(sectionKey(key)).toString() : QStringLiteral("<absent>");
}

inline void storeValue(const QString& key, const QString& value)
{
    testStore().setValue(sectionKey(key), value);
}

inline void removeStored(const QString& key)
{
    testStore().remove(sectionKey(key));
}

inline void clearStore()
{
    QSettings settings = testStore();
    settings.clear();
    settings.sync();
}
