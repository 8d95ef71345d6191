#include "Admission.h"

#include "FileAttributes.h"

#include <QDateTime>
#include <QFileInfo>

bool HasBadCharacters(const QString& sPath)
{
    // A name holding a NUL character cannot reach the file system at all.
    if (sPath.isEmpty() || sPath.contains(QChar(u'\0')))
        return true;
    return !QFileInfo::exists(sPath);
}

bool IsExistingFile(const QString& sPath)
{
    // Whether it could be opened is asked without opening it: opening a named pipe would block.
    if (sPath.isEmpty() || sPath.contains(QChar(u'\0')))
        return false;
    const QFileInfo info(sPath);
    return info.exists() && !info.isDir();
}

bool FileExists(const QString& sPath)
{
    const QFileInfo info(sPath);
    return info.exists() && info.lastModified().isValid();
}

bool isTemporaryName(const QString& name)
{
    return name.startsWith(u'~');
}

bool isHiddenArchive(const QString& path)
{
    return fileAttributes(path) == Attribute::hidden + Attribute::archive;
}
