#include "CsvTarget.h"

#include "FileError.h"
#include "FileWrite.h"

#include <QFileInfo>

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
    // The file behind a link is not ours to replace: in a shared folder, whoever made the link would
    // choose which of the user's files the CSV overwrites. Looked at again once open, as the file is
    // opened where the link then led.
    refuseLink();
    if (!m_file->open(QIODevice::WriteOnly))
        throw FileError(describeSaveError(m_path, *m_file));
    refuseLink();
}

void CsvTarget::refuseLink()
{
    if (!QFileInfo(m_path).isSymLink())
        return;
    if (m_file->isOpen())
        m_file->cancelWriting();
    throw FileError(cannotWrite(quotedPath(m_path), QStringLiteral("it is a symbolic link")));
}

void CsvTarget::commit()
{
    // Flushed here, so that a failure is seen with the system's reason before the commit.
    if (auto* file = qobject_cast<QFileDevice*>(&device()))
        flushAll(*file, target());
    if (m_file && !m_file->commit())
        throw FileError(describeSaveError(m_path, *m_file));
}

} // namespace Main
