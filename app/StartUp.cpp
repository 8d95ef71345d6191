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
    // The header: reserved, type (2 a cursor, 1 an icon), count; then the first entry, whose bytes 4 to 7
    // hold a cursor's hot spot. All little-endian. An icon's hot spot is its centre.
    const auto word = [&bytes](int at) {
        return static_cast<int>(static_cast<uchar>(bytes.at(at)) | static_cast<uchar>(bytes.at(at + 1)) << 8);
    };
    if (bytes.size() < 22 || (word(2) != 1 && word(2) != 2))
        return std::nullopt;
    const bool isCursor = word(2) == 2;
    const int hotX = isCursor ? word(10) : -1;
    const int hotY = isCursor ? word(12) : -1;
    QPixmap image;
    if (!image.loadFromData(bytes, isCursor ? "cur" : "ico"))
        return std::nullopt;
    return QCursor(image, hotX, hotY);
}

QString applicationErrorText(const Main::ErrorReport& report, const QString& supportAddress)
{
    return report.description + QStringLiteral("\r\nin ") + report.project + u'.' + report.location +
           QStringLiteral(" at line ") + QString::number(report.line) +
           QStringLiteral("\r\rPlease email screenshot of this message to ") + supportAddress;
}
