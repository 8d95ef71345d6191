#include "FileWrite.h"

#include "FileError.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

namespace Main {
namespace {

// The system's own reason when the failing call left one in errno (a short write sets no error on the
// device), else what the device says.
QString failureReason(const QIODevice& device, int systemError)
{
    return systemError != 0 ? qt_error_string(systemError) : device.errorString();
}

} // namespace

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
