#include "StartUp.h"

#include "conversion/FileError.h"
#include "conversion/Paths.h"

#include <QDir>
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
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty())
        throw Main::FileError(QStringLiteral("The desktop folder cannot be found"));
    return QDir::toNativeSeparators(desktop) + Main::pathSeparator;
}

void OpenHomePageAtRandom(Platform& platform, const QString& homePage)
{
    const int draw = static_cast<int>(platform.randomFraction() * 100) + 1;
    if (draw == 7 && !homePage.isEmpty())
        platform.openUrl(QUrl(homePage));
}
