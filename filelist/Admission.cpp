#include "Admission.h"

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
