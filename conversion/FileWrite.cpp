/*
 * Turns each file-writing step that can fail quietly (a write, a flush, a sync to disk, a rename)
 * into a FileError whose message reads "Cannot write TARGET: reason". syncToDisk calls flushAll
 * before asking the system to sync, so Qt's buffer reaches the system first. permissionsFor uses
 * the process creation mask, read once as the program starts.
 */
#include "FileWrite.h"

#include "FileError.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace Main {
namespace {

// The system's own reason when the failing call left one in errno (a short write sets no error on the
// device), else what the device says.
QString failureReason(const QIODevice& device, int systemError)
{
    // Zero means the call left errno untouched; writeAll and flushAll clear errno before their
    // call so this check holds.
    return systemError != 0 ? qt_error_string(systemError) : device.errorString();
}

#ifdef Q_OS_UNIX
// The file-creation mask can only be read by setting it: done once, as the program starts, before any
// thread creates files while it is cleared.
const mode_t creationMask = [] {
    // umask both sets the mask and returns the old one, so the second call puts it back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}();
#endif

} // namespace

void syncToDisk(QFileDevice& file, const QString& target)
{
    flushAll(file, target);
#ifdef Q_OS_UNIX
    // errno is read at once below, before any other call can change it.
    const bool synced = ::fsync(file.handle()) == 0;
#else
    const bool synced = ::_commit(file.handle()) == 0;
#endif
    if (!synced)
        throw FileError(cannotWrite(target, qt_error_string(errno)));
}

void startWritingToDisk(QFileDevice& file, qint64 offset, qint64 length)
{
#ifdef Q_OS_LINUX
    ::sync_file_range(file.handle(), offset, length, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(file);
    Q_UNUSED(offset);
    Q_UNUSED(length);
#endif
}

QFileDevice::Permissions permissionsFor(const QString& path)
{
    const QFileInfo earlier(path);
    // A file that already exists keeps its own permissions when replaced.
    if (earlier.exists())
        return earlier.permissions();
    // Starts from read and write for everyone, with no execute bits; on Unix the mask then clears
    // group and other bits, so a mask of 022 drops WriteGroup and WriteOther. Owner bits are never
    // masked.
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

void replaceFile(const QString& from, const QString& to, const QString& target)
{
    std::error_code error;
    // The error_code overload reports failure here instead of throwing a filesystem error.
    std::filesystem::rename(
        std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), error);
    if (error)
        throw FileError(cannotWrite(target, QString::fromStdString(error.message())));
}

QString quotedPath(const QString& path)
{
    return u'"' + path + u'"';
}

QString cannotWrite(const QString& target, const QString& reason)
{
    return QStringLiteral("Cannot write %1: %2").arg(target, reason);
}

void writeAll(QIODevice& device, QByteArrayView bytes, const QString& target)
{
    errno = 0;
    const qint64 written = device.write(bytes.data(), bytes.size());
    // An error return of -1 and a partial count both differ from the size, so both throw.
    if (written != bytes.size())
        throw FileError(cannotWrite(target, failureReason(device, errno)));
}

void flushAll(QFileDevice& file, const QString& target)
{
    errno = 0;
    if (!file.flush())
        throw FileError(cannotWrite(target, failureReason(file, errno)));
}

void refuseSymbolicLink(const QString& path)
{
    if (QFileInfo(path).isSymLink())
        throw FileError(cannotWrite(quotedPath(path), QStringLiteral("it is a symbolic link")));
}

} // namespace Main
