#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Fixture files the tests make and read back.

// The whole content of a file, or "<missing>" when it cannot be read.
inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes a file, making its folder first; returns its path. A fixture that cannot be made ends the test
// program: nothing after it would mean anything.
inline QString writeFile(const QString& path, const QByteArray& bytes = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

// Makes the empty files and the folders named under `root` (a name ending in "/" is a folder).
inline void makeTree(const QString& root, const QStringList& names)
{
    for (const QString& name : names) {
        if (name.endsWith(u'/')) {
            if (!QDir(root).mkpath(name))
                qFatal("cannot make the fixture folder %s", qPrintable(name));
        } else {
            writeFile(root + u'/' + name);
        }
    }
}

// The paths with `root` taken off their front, where they start with it.
inline QStringList relative(const QString& root, const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names << (path.startsWith(root) ? path.mid(root.size()) : path);
    return names;
}
