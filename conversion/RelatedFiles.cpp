#include "RelatedFiles.h"

#include "FileError.h"
#include "FileWrite.h"
#include "TableDevices.h"

#include <QFileInfo>
#include <QTemporaryFile>

namespace Main {

namespace {

// File names hold at most this many bytes on the common file systems.
constexpr qsizetype longestName = 255;

} // namespace

QString relatedCsvPath(const QString& csvPath, const std::string& name)
{
    QString part = QString::fromStdString(name);
    for (QChar& c : part) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    }
    const QString csvName = QFileInfo(csvPath).fileName();
    const QString stem = csvName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? csvName.chopped(4) : csvName;
    const QString extension = QStringLiteral(".csv");
    QString fileName = stem + u'.' + part;
    // Cut by whole characters until the name and ".csv" fit.
    while ((fileName + extension).toUtf8().size() > longestName) {
        fileName.chop(fileName.size() >= 2 && fileName.back().isLowSurrogate() ? 2 : 1);
    }
    return csvPath.chopped(csvName.size()) + fileName + extension;
}

struct RelatedFiles::File
{
    File(const QString& finalPath, const QString& workFolder)
        : path(finalPath)
        // On its disk, so that the rename stays there; a short name, as the table's may be as long as a
        // name can be.
        , temporary(workFolder + QStringLiteral("/table-XXXXXX.csv"))
        , output(temporary, quotedPath(finalPath))
    {
    }
    QString path;
    QTemporaryFile temporary;
    DeviceOutput output;
};

RelatedFiles::RelatedFiles(const QString& csvPath, bool byteOrderMark, const QString& workFolder)
    : m_csvPath(csvPath)
    , m_byteOrderMark(byteOrderMark)
    , m_workFolder(workFolder)
{
}

RelatedFiles::~RelatedFiles() = default;

Table::OutputBytes& RelatedFiles::open(const std::string& name)
{
    const QString path = relatedCsvPath(m_csvPath, name);
    refuseSymbolicLink(path);
    File& file = *m_files.emplace_back(std::make_unique<File>(path, m_workFolder));
    if (!file.temporary.open())
        throw FileError(cannotWrite(quotedPath(path), file.temporary.errorString()));
    if (m_byteOrderMark)
        file.output.write("\xEF\xBB\xBF");
    return file.output;
}

QStringList RelatedFiles::paths() const
{
    QStringList paths;
    for (const auto& file : m_files)
        paths << file->path;
    return paths;
}

void RelatedFiles::sync()
{
    for (const auto& file : m_files) {
        syncToDisk(file->temporary, quotedPath(file->path));
        // Made for the owner alone: the table gets what an earlier file had, or what a new file gets.
        if (!file->temporary.setPermissions(permissionsFor(file->path)))
            throw FileError(cannotWrite(quotedPath(file->path), file->temporary.errorString()));
    }
}

void RelatedFiles::commit()
{
    for (const auto& file : m_files) {
        refuseSymbolicLink(file->path);
        replaceFile(file->temporary.fileName(), file->path, quotedPath(file->path));
        file->temporary.setAutoRemove(false);
    }
}

} // namespace Main
