#include "WorkbookTarget.h"

#include "FileError.h"
#include "FileWrite.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace Main {
namespace {

#ifdef Q_OS_UNIX
// The file-creation mask can only be read by setting it: done once, as the program starts, before any
// thread creates files while it is cleared.
const mode_t creationMask = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}();
#endif

QFileDevice::Permissions newFilePermissions()
{
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
#ifdef Q_OS_UNIX
    const mode_t mask = creationMask;
    if (mask & S_IWGRP)
        permissions &= ~QFileDevice::WriteGroup;
    if (mask & S_IWOTH)
        permissions &= ~QFileDevice::WriteOther;
    if (mask & S_IRGRP)
        permissions &= ~QFileDevice::ReadGroup;
    if (mask & S_IROTH)
        permissions &= ~QFileDevice::ReadOther;
#endif
    return permissions;
}

} // namespace

WorkbookTarget::WorkbookTarget(const QString& path, QIODevice* stream)
    : m_path(path)
    , m_stream(stream)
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
    // Beside the workbook, so that the rename stays on one disk.
    const QString pattern
        = m_stream ? QDir::tempPath() + QStringLiteral("/zentavo-XXXXXX.xlsx") : m_path + QStringLiteral(".XXXXXX");
    m_file = std::make_unique<QTemporaryFile>(pattern);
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
    // The temporary file was made for the owner alone: the workbook gets what an earlier one had, or
    // what a new file gets.
    const QFileInfo earlier(m_path);
    if (!m_file->setPermissions(earlier.exists() ? earlier.permissions() : newFilePermissions()))
        throw FileError(cannotWrite(target(), m_file->errorString()));
    std::error_code error;
    // Replaces an earlier workbook in one step (a link made meanwhile is replaced, not followed).
    std::filesystem::rename(
        std::filesystem::path(temporaryPath().toStdU16String()), std::filesystem::path(m_path.toStdU16String()), error);
    if (error)
        throw FileError(cannotWrite(target(), QString::fromStdString(error.message())));
    m_file->setAutoRemove(false);
}

} // namespace Main
