#include "CsvTarget.h"

#include "FileError.h"
#include "FileWrite.h"

namespace Main {
namespace {

QString describeSaveError(const QString& path, const QSaveFile& file)
{
    return cannotWrite(quotedPath(path), file.errorString());
}

} // namespace

CsvTarget::CsvTarget(const QString& path, QIODevice* stream)
    : m_path(path)
    , m_stream(stream)
{
    if (!stream)
        m_file.emplace(path);
}

CsvTarget::~CsvTarget()
{
    if (m_file && m_file->isOpen())
        m_file->cancelWriting();
}

QString CsvTarget::target() const
{
    return m_stream ? QStringLiteral("the standard output") : quotedPath(m_path);
}

void CsvTarget::open()
{
    if (!m_file)
        return;
    // Looked at again once open, as the file is opened where a link then led.
    refuseSymbolicLink(m_path);
    if (!m_file->open(QIODevice::WriteOnly))
        throw FileError(describeSaveError(m_path, *m_file));
    try {
        refuseSymbolicLink(m_path);
    } catch (const FileError&) {
        m_file->cancelWriting();
        throw;
    }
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
    if (m_file && !m_file->commit())
        throw FileError(describeSaveError(m_path, *m_file));
}

} // namespace Main
