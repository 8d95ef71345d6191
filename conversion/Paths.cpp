#include "Paths.h"

#include <QFileInfo>

namespace Main {
namespace {

// Replaces every doubled separator by one, pairs not overlapping.
QString collapseDoubled(QStringView text)
{
    // Most paths have none, and a folder scan or a batch passes tens of thousands of them.
    constexpr QChar doubled[] = { pathSeparator, pathSeparator };
    if (!text.contains(QStringView(doubled, 2)))
        return text.toString();
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        result += text[i];
        if (text[i] == pathSeparator && i + 1 < text.size() && text[i + 1] == pathSeparator)
            ++i;
    }
    return result;
}

} // namespace

QString GetFileName(const QString& sPath)
{
    return sPath.mid(sPath.lastIndexOf(pathSeparator) + 1);
}

QString GetFolderPath(const QString& sPath)
{
    return sPath.left(sPath.lastIndexOf(pathSeparator) + 1);
}

QString RemoveExtension(const QString& sName)
{
    const qsizetype dot = sName.lastIndexOf(u'.');
    return dot >= 1 ? sName.left(dot) : sName;
}

QString CollapseBackslashes(const QString& sPath)
{
    if (!hasNetworkPaths || !sPath.startsWith(pathSeparator))
        return collapseDoubled(sPath);
    qsizetype rest = 1;
    while (rest < sPath.size() && sPath[rest] == pathSeparator)
        ++rest;
    return QString(2, pathSeparator) + collapseDoubled(QStringView(sPath).mid(rest));
}

bool FolderExists(const QString& sPath)
{
    if (sPath.isEmpty())
        return false;
    const QFileInfo info(sPath);
    return info.exists() && info.isDir();
}

} // namespace Main
