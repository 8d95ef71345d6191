/*
 * Scrambles a text's bytes against a repeating key and back, and lists the sample folder's files
 * as one "|"-joined text that addSampleFiles turns back into list items. walkWithKey loops over
 * the bytes for both directions; only the combine function differs.
 */
#include "SampleFiles.h"

#include "AddFolder.h"
#include "Admission.h"
#include "ProgramData.h"

#include "conversion/Paths.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Walks the bytes of `bytes` with the key's bytes in turn, combining each pair with `combine`.
QByteArray walkWithKey(
    const QByteArray& bytes, const QString& key, const std::function<void()>& yield, int (*combine)(int, int))
{
    // The key is encoded the same way as the text, and an empty key leaves every byte unchanged
    // because k is then 0.
    const QByteArray keyBytes = QStringEncoder(QStringEncoder::System).encode(key);
    QByteArray result;
    result.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        yield();
        const int c = static_cast<uchar>(bytes[i]);
        const int k = keyBytes.isEmpty() ? 0 : static_cast<uchar>(keyBytes[i % keyBytes.size()]);
        result += static_cast<char>(combine(c, k));
    }
    return result;
}

int scrambleByte(int c, int k)
{
    const int v = c + k;
    // Subtracting 255 rather than 256 keeps results in 1 to 255 for bytes 1 to 255: 200 with key
    // byte 100 gives 300, then 45.
    return v > 255 ? v - 255 : v;
}

int unscrambleByte(int c, int k)
{
    const int v = c - k;
    // Undoes scrambleByte: 45 less 100 is -55, below 1, so 255 is added back to give 200.
    return v < 1 ? v + 255 : v;
}

} // namespace

QString ScrambleText(const QString& sText, const QString& sKey, const std::function<void()>& yield)
{
    const QByteArray bytes = QStringEncoder(QStringEncoder::System).encode(sText);
    return QString::fromLatin1(walkWithKey(bytes, sKey, yield, scrambleByte));
}

QString UnscrambleText(const QString& sText, const QString& sKey, const std::function<void()>& yield)
{
    // Characters above 255 cannot come from ScrambleText; they are taken as their low byte.
    const QByteArray bytes = walkWithKey(sText.toLatin1(), sKey, yield, unscrambleByte);
    return QStringDecoder(QStringDecoder::System).decode(bytes);
}

QString samplePathList(const QString& programFolder)
{
    const QString folder = ProgramData::path(programFolder, QStringLiteral("Samples"));
    QStringList paths;
    for (const QString& name : AddFolder::ListFilesInFolder(folder, QStringLiteral("*.*")))
        paths << folder + Main::pathSeparator + name;
    return paths.join(u'|');
}

void addSampleFiles(const QString& pathList, FileListItems& items)
{
    // Splitting the empty text would yield one empty path, so the function returns before that.
    if (pathList.isEmpty())
        return;
    for (const QString& path : pathList.split(u'|')) {
        if (FileExists(path) && !ListContains(items, path))
            items.append(path);
    }
}
