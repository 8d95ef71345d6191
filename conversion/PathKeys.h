#pragma once

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QString>

#include <algorithm>

namespace Main {

// Keys for paths, equal when the paths name the same file: the folder as the system resolves it (links
// followed), the name without regard to letter case (so equal keys may also name two files that differ
// only in case: what they guard only waits or refuses). Not for several threads at once.
class PathKeys
{
public:
    QString keyOf(const QString& path)
    {
        // Cut by hand: the paths of a batch are absolute already, and this runs for every file.
        const QString absolute = QDir::isAbsolutePath(path) ? path : QFileInfo(path).absoluteFilePath();
        qsizetype cut = absolute.lastIndexOf(u'/');
#ifdef Q_OS_WIN
        cut = std::max(cut, absolute.lastIndexOf(u'\\'));
#endif
        const QString folder = absolute.left(std::max<qsizetype>(cut, 1));
        auto found = m_folders.constFind(folder);
        if (found == m_folders.constEnd()) {
            const QString canonical = QFileInfo(folder).canonicalFilePath();
            found = m_folders.insert(folder, canonical.isEmpty() ? QDir::cleanPath(folder) : canonical);
        }
        return (*found + QLatin1Char('/') + absolute.mid(cut + 1)).toCaseFolded();
    }

private:
    QHash<QString, QString> m_folders; // as given → as resolved
};

} // namespace Main
