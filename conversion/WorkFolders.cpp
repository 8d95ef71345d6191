/*
 * Makes and tracks one work folder per output folder, keyed by its absolute path under a mutex. On
 * Unix each folder is made by mkdtemp and holds a lock file kept open and locked while the run
 * lives, and unlocked folders with the prefix are removed first. Elsewhere random names are tried.
 * removeAll clears them all.
 */
#include "WorkFolders.h"

#include "FileError.h"
#include "FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Main {
namespace {

const QString prefix = QStringLiteral(".zentavo-");

#ifdef Q_OS_UNIX
// Opens `folder`'s lock file and takes its lock without waiting; -1 when another run holds it (or it is
// not there).
int takeLock(const QString& folder, bool create)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/lock"));
    // O_NOFOLLOW refuses a link in the lock file's place; with create, O_EXCL fails if a file is
    // already there.
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT | O_EXCL : 0), 0600);
    if (fd < 0)
        return -1;
    // The non-blocking exclusive lock fails while another run's open descriptor holds it, which
    // tells a live run's folder from a dead one's.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Work folders in `outputFolder` that no run holds: left by a run that was killed.
void removeLeftovers(const QString& outputFolder)
{
    const QStringList names = QDir(outputFolder)
                                  .entryList({ prefix + QLatin1Char('*') },
                                      QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString folder = outputFolder + QLatin1Char('/') + name;
        const int lock = takeLock(folder, false);
        if (lock < 0)
            continue;
        // The lock is held through the removal, so that no other run takes the folder meanwhile.
        QDir(folder).removeRecursively();
        ::close(lock);
    }
}
#endif

} // namespace

QString WorkFolders::shown(const QString& folder)
{
    const QFileInfo info(folder);
    // For "/out/.zentavo-abc123" this gives "/out"; any other folder is returned as given.
    return info.fileName().startsWith(prefix) ? info.path() : folder;
}

WorkFolders::~WorkFolders()
{
    removeAll();
}

QString WorkFolders::folderFor(const QString& outputFolder)
{
    const QString base = outputFolder.isEmpty() ? QDir::tempPath() : QFileInfo(outputFolder).absoluteFilePath();
    const std::lock_guard guard(m_mutex);
    const auto found = m_folders.constFind(base);
    // A second call for the same output folder returns the folder that the first one made.
    if (found != m_folders.constEnd())
        return found->path;
    Folder folder;
#ifdef Q_OS_UNIX
    removeLeftovers(base);
    QByteArray pattern = QFile::encodeName(base + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
    // mkdtemp makes it for the owner alone.
    if (!::mkdtemp(pattern.data()))
        throw FileError(cannotWrite(quotedPath(base), qt_error_string(errno)));
    folder.path = QFile::decodeName(pattern);
    folder.lock = takeLock(folder.path, true);
    if (folder.lock < 0) {
        // errno is kept before the removal, which may change it.
        const int error = errno;
        QDir(folder.path).removeRecursively();
        throw FileError(cannotWrite(quotedPath(base), qt_error_string(error)));
    }
#else
    QDir made(base);
    QString name;
    for (int attempt = 0; attempt < 100 && name.isEmpty(); ++attempt) {
        // A random 32-bit number in base 36 names the candidate; mkdir fails on an existing name,
        // so the next attempt draws again, up to 100 in all.
        const QString candidate = prefix + QString::number(QRandomGenerator::global()->generate(), 36);
        if (made.mkdir(candidate))
            name = candidate;
    }
    if (name.isEmpty())
        throw FileError(cannotWrite(quotedPath(base), QStringLiteral("cannot make a folder there")));
    folder.path = made.filePath(name);
#endif
    m_folders.insert(base, folder);
    return folder.path;
}

void WorkFolders::removeAll()
{
    const std::lock_guard guard(m_mutex);
    for (const Folder& folder : std::as_const(m_folders)) {
        QDir(folder.path).removeRecursively();
#ifdef Q_OS_UNIX
        if (folder.lock >= 0)
            ::close(folder.lock);
#endif
    }
    m_folders.clear();
}

} // namespace Main
