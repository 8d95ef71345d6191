#include "CursorFile.h"

#include <QFile>
#include <QPixmap>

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
