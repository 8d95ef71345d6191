#include "StartUp.h"

#include "conversion/FileError.h"
#include "conversion/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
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

bool FileExists(const QString& sPath)
{
    const QFileInfo info(sPath);
    return info.exists() && info.lastModified().isValid();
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

std::optional<QCursor> loadCursorFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // The header: reserved, type 2 (a cursor), count; then the first entry, whose bytes 4 to 7 hold
    // the hot spot. All little-endian.
    const auto word = [&bytes](int at) {
        return static_cast<int>(static_cast<uchar>(bytes.at(at)) | static_cast<uchar>(bytes.at(at + 1)) << 8);
    };
    if (bytes.size() < 22 || word(2) != 2)
        return std::nullopt;
    const int hotX = word(10);
    const int hotY = word(12);
    QPixmap image;
    if (!image.loadFromData(bytes, "cur"))
        return std::nullopt;
    return QCursor(image, hotX, hotY);
}

QString applicationErrorText(const Main::ErrorReport& report, const QString& supportAddress)
{
    return report.description + QStringLiteral("\r\nin ") + report.project + u'.' + report.location +
           QStringLiteral(" at line ") + QString::number(report.line) +
           QStringLiteral("\r\rPlease email screenshot of this message to ") + supportAddress;
}
