#include "WorkbookTarget.h"

#include "FileError.h"
#include "FileWrite.h"

#include <QDir>
#include <QFileInfo>

namespace Main {

WorkbookTarget::WorkbookTarget(const QString& path, QIODevice* stream, const QString& workFolder)
    : m_path(path)
    , m_stream(stream)
    , m_workFolder(workFolder)
{
}

QString WorkbookTarget::target() const
{
    return m_stream ? QStringLiteral("the standard output") : quotedPath(m_path);
}

void WorkbookTarget::open()
{
    if (!m_stream)
        refuseSymbolicLink(m_path);
    // A short name: the workbook's own may be as long as a name can be.
    m_file = std::make_unique<QTemporaryFile>(m_workFolder + QStringLiteral("/book-XXXXXX.xlsx"));
    if (!m_file->open())
        throw FileError(cannotWrite(target(), m_file->errorString()));
    m_file->close(); // the writer opens it by name
}

QString WorkbookTarget::temporaryPath() const
{
    return m_file->fileName();
}

void WorkbookTarget::commit()
{
    if (m_stream) {
        if (!m_file->open())
            throw FileError(
                QStringLiteral("Cannot read %1: %2").arg(quotedPath(temporaryPath()), m_file->errorString()));
        while (!m_file->atEnd()) {
            const QByteArray block = m_file->read(1 << 20);
            if (block.isEmpty() && !m_file->atEnd())
                throw FileError(
                    QStringLiteral("Cannot read %1: %2").arg(quotedPath(temporaryPath()), m_file->errorString()));
            writeAll(*m_stream, block, target());
        }
        if (auto* file = qobject_cast<QFileDevice*>(m_stream))
            flushAll(*file, target());
        return;
    }
    refuseSymbolicLink(m_path);
    // On the disk before it takes the earlier one's place, as a CSV is.
    if (!m_file->open())
        throw FileError(cannotWrite(target(), m_file->errorString()));
    syncToDisk(*m_file, target());
    m_file->close();
    // The temporary file was made for the owner alone: the workbook gets what an earlier one had, or
    // what a new file gets.
    if (!m_file->setPermissions(permissionsFor(m_path)))
        throw FileError(cannotWrite(target(), m_file->errorString()));
    replaceFile(temporaryPath(), m_path, target());
    m_file->setAutoRemove(false);
}

} // namespace Main
