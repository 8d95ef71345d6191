/*
 * Derives the attribute bits from what QFileInfo reports about the path.
 */
#include "FileAttributes.h"

#include <QFileInfo>

std::optional<int> fileAttributes(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return std::nullopt;
    const QFileInfo info(path);
    // A dangling symbolic link does not exist, but it still gets attributes, including its
    // reparse-point bit.
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    int attributes = 0;
    if (info.fileName().startsWith(u'.'))
        attributes |= Attribute::hidden;
    if (!info.isWritable())
        attributes |= Attribute::readOnly;
    if (info.isDir())
        attributes |= Attribute::folder;
    else if (info.isFile())
        attributes |= Attribute::archive;
    if (info.isSymLink())
        attributes |= Attribute::reparsePoint;
    return attributes;
}
