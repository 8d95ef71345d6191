#include "ProgramData.h"

#include "conversion/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace ProgramData {

QString path(const QString& programFolder, const QString& name)
{
    const QString beside = programFolder + Main::pathSeparator + name;
    if (QFileInfo::exists(beside))
        return beside;
    // Set by the build from the install layout: the data folder as seen from the program's folder.
    const QString installed = programFolder + QStringLiteral("/" ZENTAVO_DATA_FROM_PROGRAM "/") + name;
    return QFileInfo::exists(installed) ? QDir::cleanPath(installed) : beside;
}

} // namespace ProgramData
