/*
 * Scans folder trees for the file list. GetSubDirectories2016 extends a list of folders, each
 * ending in a separator, with their subfolders level by level. It skips hidden system folders,
 * unlistable folders, overlong or bad names, and folders already reached by another path.
 * collectFiles lists the matching files in each folder found and drops temporary and
 * hidden-archive names. It hands every path on to the file list or to a returned list.
 */
#include "AddFolder.h"

#include "conversion/ErrorBoxTexts.h"

#include "Admission.h"
#include "FileAttributes.h"

#include "conversion/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace AddFolder {
namespace {

// A folder or name this long or longer is skipped, not reported.
constexpr qsizetype maxPathLength = 260;
const QString scanLocation = QStringLiteral("AddFolder.GetSubDirectories2016");

// Folders that are hidden system folders are neither returned nor entered.
bool isAvoidedFolder(const QString& folder)
{
    // A root folder is never avoided, whatever attributes it reports.
    if (QDir(folder).isRoot())
        return false;
    const auto attributes = fileAttributes(folder);
    const int hiddenSystemFolder = Attribute::folder + Attribute::system + Attribute::hidden;
    // Only the exact sum counts: folder, system and hidden, with or without the reparse point; a
    // folder with any further attribute is entered.
    return attributes == hiddenSystemFolder || attributes == hiddenSystemFolder + Attribute::reparsePoint;
}

// What makes a folder the same folder whatever the path to it.
QString folderIdentity(const QString& folder)
{
#ifdef Q_OS_UNIX
    struct stat status
    {
    };
    // On Unix the device and inode numbers, e.g. "2049:131073", so a folder reached through a link
    // counts once; elsewhere, or when stat fails, the canonical path, which is empty for a missing
    // folder.
    if (::stat(QFile::encodeName(folder).constData(), &status) == 0)
        return QStringLiteral("%1:%2").arg(status.st_dev).arg(status.st_ino);
#endif
    return QFileInfo(folder).canonicalFilePath();
}

void collectLevels(QStringList& folders, bool recurse, const ScanHooks& hooks, QSet<QString>& entered)
{
    Main::ErrorTrap trap(Main::folderRoutinesLocationPrefix, scanLocation, hooks.report);
    QStringList found;
    for (qsizetype index = 0; index < folders.size(); ++index) {
        const QString folder = folders[index];
        // A vanished folder or one with too long a path stays in the list but is not searched.
        if (!Main::FolderExists(folder) || folder.size() >= maxPathLength)
            continue;
        trap.at(2, [&] { hooks.yield(); });
        if (isAvoidedFolder(folder))
            continue;
        const QFileInfo info(folder);
        if (!info.isReadable() || !info.isExecutable()) {
            // A folder that cannot be listed is dropped from the collection.
            folders.removeAt(index--);
            continue;
        }
        const QStringList names = QDir(folder).entryList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names) {
            trap.at(4, [&] { hooks.yield(); });
            if (name.size() >= maxPathLength || IsBadFolderName(name) || name.contains(u'?'))
                continue;
            // Subfolders end in the separator like every folder here, e.g. "/data/" and "logs"
            // give "/data/logs/".
            const QString subfolder = folder + name + Main::pathSeparator;
            const QString identity = folderIdentity(subfolder);
            // A folder whose identity cannot be found, or one already entered by any path, is left
            // out, which also stops loops through links.
            if (identity.isEmpty() || entered.contains(identity))
                continue;
            entered.insert(identity);
            found << subfolder;
        }
    }
    // The whole next level is gathered before any of it is appended, so that the list comes out
    // level by level.
    if (recurse && !found.isEmpty())
        collectLevels(found, true, hooks, entered);
    for (const QString& subfolder : std::as_const(found)) {
        if (!Main::FolderExists(subfolder))
            continue;
        trap.at(6, [&] { hooks.yield(); });
        if (!isAvoidedFolder(subfolder))
            folders << subfolder;
    }
}

} // namespace

QString BrowseForFolder(Platform& platform, QWidget* owner, const QString& sTitle, const QString& sStartFolder)
{
    QString folder = platform.chooseFolder(owner, sTitle, sStartFolder);
    // Trailing separators are cut, but a one-character path such as "/" is kept.
    while (folder.size() > 1 && folder.endsWith(Main::pathSeparator))
        folder.chop(1);
    return folder;
}

bool IsBadFolderName(const QString& sName)
{
    for (const QChar c : sName) {
        const char16_t code = c.unicode();
        // Control characters, 127 to 159, "?" and the replacement character each make a name bad.
        if (code < 32 || (code >= 127 && code <= 159) || code == u'?' || code == 0xFFFD)
            return true;
    }
    return false;
}

QStringList ListFilesInFolder(const QString& sFolder, const QString& sPattern)
{
    const QString folder = sFolder.endsWith(Main::pathSeparator) ? sFolder : sFolder + Main::pathSeparator;
    // "*.*" means every file, with or without a dot, as in the wildcard rules the pattern comes from.
    const QString pattern = sPattern == QStringLiteral("*.*") ? QStringLiteral("*") : sPattern;
    QDir directory(folder);
    directory.setNameFilters({ pattern });
    // The listing's own file information answers whether each entry is an existing file.
    const QFileInfoList entries
        = directory.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    QStringList files;
    for (const QFileInfo& entry : entries) {
        if (entry.exists() && !entry.isDir())
            files << entry.fileName();
    }
    return files;
}

void GetSubDirectories2016(QStringList& folders, bool bRecurse, const ScanHooks& hooks)
{
    QSet<QString> entered;
    // The starting folders count as entered first, so that a link back to one of them is not
    // listed again.
    for (const QString& folder : std::as_const(folders))
        entered.insert(folderIdentity(folder));
    collectLevels(folders, bRecurse, hooks, entered);
}

namespace {

void collectFiles(const QString& startFolder, const QString& pattern, const ScanHooks& hooks,
    const std::function<void(const QString&)>& add)
{
    QStringList folders { startFolder + Main::pathSeparator };
    GetSubDirectories2016(folders, true, hooks);
    for (const QString& entry : std::as_const(folders)) {
        // Listing thousands of folders takes seconds: the window goes on answering meanwhile.
        hooks.yield();
        // Each scanned folder ends in a separator, which is dropped so that the listing and the
        // join below add exactly one.
        const QString folder = entry.chopped(1);
        for (const QString& name : ListFilesInFolder(folder, pattern)) {
            if (isTemporaryName(name))
                continue;
            // The listing has just found each name to be an existing file; only a hidden name can carry
            // the hidden + archive attributes.
            const QString path = folder + Main::pathSeparator + name;
            if (name.startsWith(u'.') && isHiddenArchive(path))
                continue;
            add(Main::CollapseBackslashes(path));
        }
    }
}

} // namespace

void collectFolderFiles(
    const QString& startFolder, const QString& pattern, FileListItems& items, const ScanHooks& hooks)
{
    collectFiles(startFolder, pattern, hooks, [&](const QString& path) { items.append(path); });
}

QStringList folderFiles(const QString& startFolder, const QString& pattern, const ScanHooks& hooks)
{
    QStringList files;
    collectFiles(startFolder, pattern, hooks, [&](const QString& path) { files << path; });
    return files;
}

} // namespace AddFolder
