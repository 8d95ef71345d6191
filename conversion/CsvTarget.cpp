#include "CsvTarget.h"

#include "FileError.h"
#include "FileWrite.h"

namespace Main {

CsvTarget::CsvTarget(const QString& path, QIODevice* stream, const QString& workFolder)
    : m_path(path)
    , m_stream(stream)
    , m_workFolder(workFolder)
{
}

CsvTarget::~CsvTarget() = default; // an uncommitted file is removed

QString CsvTarget::target() const
{
    return m_stream ? QStringLiteral("the standard output") : quotedPath(m_path);
}

void CsvTarget::open()
{
    if (m_stream)
        return;
    refuseSymbolicLink(m_path);
    // A short name: the CSV's own may be as long as a name can be.
    m_file = std::make_unique<QTemporaryFile>(m_workFolder + QStringLiteral("/csv-XXXXXX.csv"));
    if (!m_file->open())
        throw FileError(cannotWrite(target(), m_file->errorString()));
}

void CsvTarget::flush()
{
    if (auto* file = qobject_cast<QFileDevice*>(&device()))
        flushAll(*file, target());
}

void CsvTarget::commit()
{
    // Flushed here, so that a failure is seen with the system's reason before the commit.
    flush();
    if (!m_file)
        return;
    // On the disk before it takes the earlier one's place.
    syncToDisk(*m_file, target());
    m_file->close(); // some systems rename no open file
    // Made for the owner alone: the CSV gets what an earlier one had, or what a new file gets.
    if (!m_file->setPermissions(permissionsFor(m_path)))
        throw FileError(cannotWrite(target(), m_file->errorString()));
    refuseSymbolicLink(m_path);
    replaceFile(m_file->fileName(), m_path, target());
    m_file->setAutoRemove(false);
    m_file.reset();
}

} // namespace Main
