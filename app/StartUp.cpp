#include "StartUp.h"

#include "conversion/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString applicationTitleFor(const QString& name)
{
    if (!name.contains(u' '))
        return name;
    QString title = name;
    do {
        title.truncate(std::max<qsizetype>(title.lastIndexOf(u' '), 0));
    } while (title.size() > 40 && title.contains(u' '));
    return title;
}

QString GetDesktopFolder()
{
    // On Linux, the XDG user directories name the desktop folder (~/Desktop unless the user chose
    // another). It need not exist: a first run must not then fail with "Folder does not exist".
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir::toNativeSeparators(folder) + Main::pathSeparator;
}

QStringList filesFromCommandLine(const QStringList& arguments, const QString& workingFolder)
{
    QStringList paths;
    const QDir from(workingFolder);
    for (const QString& argument : arguments)
        paths << QDir::toNativeSeparators(QDir::cleanPath(from.absoluteFilePath(argument)));
    return paths;
}

void OpenHomePageAtRandom(Platform& platform, const QString& homePage)
{
    const int draw = static_cast<int>(platform.randomFraction() * 100) + 1;
    if (draw == 7 && !homePage.isEmpty())
        platform.openUrl(QUrl(homePage));
}
